// The IFC worker: reads the model with the engine's STEP reader, measures its
// meshes with web-ifc, and answers with the engine's proposal. One file per
// worker; the screen terminates it when it closes.
import urlWasmWebIfc from 'web-ifc/web-ifc.wasm?url';
import { EspaceDeTravail } from '../../engine/espace';
import { lireModeleIfc, proposerIfc, type QuantitesMaillage, type TextesIfc } from '../../engine/ifc';
import { chargerMoteur } from '../../engine/moteur';
import { demarrerWebIfc, mesurerMaillages } from './geometrie-ifc.mjs';
import type { MessageIfc } from './messages';

const envoyer = (m: MessageIfc) => postMessage(m);

function codeDErreur(e: unknown): 'pas_ifc' | 'illisible' | 'trop_volumineux' {
  const code = (e as { code?: string }).code;
  if (code === 'ifc.pasIfc') return 'pas_ifc';
  if (code === 'ifc.tropVolumineux') return 'trop_volumineux';
  return 'illisible';
}

onmessage = async (evenement: MessageEvent<{ octets: Uint8Array; textes: TextesIfc }>) => {
  const { octets, textes } = evenement.data;
  envoyer({ type: 'etape', etape: 'lecture' });
  let espace: EspaceDeTravail;
  try {
    espace = new EspaceDeTravail(await chargerMoteur(), { stockage: null });
    lireModeleIfc(espace, octets);
  } catch (e) {
    console.warn('[ovrelia] maquette IFC illisible :', e instanceof Error ? e.message : e);
    envoyer({ type: 'erreur', code: codeDErreur(e) });
    return;
  }
  envoyer({ type: 'etape', etape: 'geometrie' });
  let maillages: Record<string, QuantitesMaillage> = {};
  let geometrie: 'ok' | 'echec' = 'ok';
  try {
    const api = await demarrerWebIfc((chemin: string) => (chemin.endsWith('.wasm') ? urlWasmWebIfc : chemin));
    maillages = mesurerMaillages(api, octets);
  } catch (e) {
    console.warn('[ovrelia] géométrie IFC non lue :', e instanceof Error ? e.message : e);
    geometrie = 'echec';
  }
  try {
    envoyer({ type: 'resultat', proposition: proposerIfc(espace, octets, maillages, textes), geometrie });
  } catch (e) {
    console.warn('[ovrelia] proposition IFC :', e instanceof Error ? e.message : e);
    envoyer({ type: 'erreur', code: 'illisible' });
  }
};
