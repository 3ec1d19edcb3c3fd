// The DXF worker: one file, read once by the engine, then totalled again on
// each request (zone, unit). Its geometry leaves as transferred typed arrays.
import createOvreliaEngine, { type PlanDxfMoteurNatif } from './generated/ovrelia-engine.mjs';
import { lireReponse } from './erreurs';
import type { MesuresPlan, ReponseLecteur, ResumePlan } from './plans';

let plan: PlanDxfMoteurNatif | null = null;

function repondre(r: ReponseLecteur, transfert: Transferable[] = []) {
  (self as unknown as Worker).postMessage(r, transfert);
}

function codeDe(e: unknown): 'binaire' | 'illisible' {
  return (e as { code?: string }).code === 'dxf.binaire' ? 'binaire' : 'illisible';
}

self.onmessage = async (
  e: MessageEvent<{ type: 'lire'; octets: Uint8Array } | { type: 'mesurer'; zone: unknown; unite: number | null }>,
) => {
  const m = e.data;
  try {
    if (m.type === 'lire') {
      const module = await createOvreliaEngine();
      plan = new module.PlanDxfMoteur();
      const resume = lireReponse<ResumePlan>(plan.ouvrir(m.octets));
      if (resume.nombreObjets === 0) return repondre({ type: 'erreur', code: 'vide' });
      const geometrie = {
        objets: plan.objets() ?? new Float64Array(),
        traces: plan.traces() ?? new Uint32Array(),
        points: plan.points() ?? new Float32Array(),
      };
      repondre({ type: 'resultat', resume, geometrie }, [geometrie.objets.buffer, geometrie.traces.buffer, geometrie.points.buffer]);
    } else {
      if (!plan) return repondre({ type: 'erreur', code: 'illisible' });
      const mesures = lireReponse<MesuresPlan>(plan.mesurer(JSON.stringify({ zone: m.zone, unite: m.unite })));
      repondre({ type: 'mesures', mesures });
    }
  } catch (err) {
    repondre({ type: 'erreur', code: codeDe(err), detail: (err as Error).message });
  }
};
