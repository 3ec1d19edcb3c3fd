// The 3D view's worker: the model's meshes placed in the world, one position
// and index array per element (keyed by GlobalId), sent back as transferable
// buffers. A model past the triangle budget is not drawn.
import urlWasmWebIfc from 'web-ifc/web-ifc.wasm?url';
import { demarrerWebIfc, maillagesPlaces } from './geometrie-ifc.mjs';

// Beyond this the view would cost the page more memory than it helps.
const TRIANGLES_MAX = 3_000_000;

onmessage = async (evenement: MessageEvent<{ octets: Uint8Array }>) => {
  try {
    const api = await demarrerWebIfc((chemin: string) => (chemin.endsWith('.wasm') ? urlWasmWebIfc : chemin));
    const elements = maillagesPlaces(api, evenement.data.octets, TRIANGLES_MAX);
    if (!elements) {
      postMessage({ type: 'trop_grande' });
      return;
    }
    postMessage(
      { type: 'maillages', elements },
      { transfer: elements.flatMap((e) => [e.positions.buffer as ArrayBuffer, e.indices.buffer as ArrayBuffer]) },
    );
  } catch (e) {
    console.warn('[ovrelia] vue 3D :', e instanceof Error ? e.message : e);
    postMessage({ type: 'echec' });
  }
};
