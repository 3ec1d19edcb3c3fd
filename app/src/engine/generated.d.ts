// The Emscripten factory built from engine/bindings (copied here by the build).
declare module '*/generated/ovrelia-engine.mjs' {
  export interface EngineModule {
    appeler(operation: string, argumentsJson: string): string;
  }
  const createOvreliaEngine: (options?: { wasmBinary?: Uint8Array | ArrayBuffer }) => Promise<EngineModule>;
  export default createOvreliaEngine;
}
