// The Emscripten factory built from engine/bindings (copied here by the build).
declare module '*/generated/ovrelia-engine.mjs' {
  export interface PortsNatifs {
    disponible(): boolean;
    lire(cle: string): string | Uint8Array | null;
    ecrire(cle: string, valeur: Uint8Array): boolean;
    effacer(cle: string): void;
    cles(): string[];
    maintenant(): string;
    nouvelId(): string;
    journal(message: string): void;
    notifier(magasin: string): void;
    differer?: boolean;
    nomBibliotheque?: string;
  }
  export interface EspaceMoteurNatif {
    appeler(operation: string, argumentsJson: string): string;
    appelerAvecCorps(operation: string, argumentsJson: string, corps: Uint8Array): string;
    ecrireEnAttente(): boolean;
    libererAnciens(): boolean;
    delete(): void;
  }
  /** A DXF plan held by the engine in the reading worker. */
  export interface PlanDxfMoteurNatif {
    ouvrir(octets: Uint8Array): string;
    mesurer(argumentsJson: string): string;
    points(): Float32Array | null;
    traces(): Uint32Array | null;
    objets(): Float64Array | null;
    delete(): void;
  }
  export interface EngineModule {
    appeler(operation: string, argumentsJson: string): string;
    EspaceMoteur: new (ports: PortsNatifs) => EspaceMoteurNatif;
    PlanDxfMoteur: new () => PlanDxfMoteurNatif;
  }
  const createOvreliaEngine: (options?: { wasmBinary?: Uint8Array | ArrayBuffer }) => Promise<EngineModule>;
  export default createOvreliaEngine;
}
