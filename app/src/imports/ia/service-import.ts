// The import service as the AI flow sees it: whether AI analysis is offered,
// the upload of a chosen file (once per file), the polling of its job, and the
// record of the last analysis that allows resuming it.
import { effacerPreference, ecrirePreference, lirePreference } from '../../cadre/preferences';
import type { ClientService } from '../../synchro/service';

export type EtatTravail = 'en_cours' | 'terminee' | 'erreur';

export interface TravailImport<R = unknown> {
  id: string;
  etat: EtatTravail;
  avancement: { fait: number; total: number };
  resultat?: R;
  analyse?: unknown;
  bibliotheque?: unknown;
  erreur?: { code: string; message?: string };
}

export class ErreurImportIa extends Error {
  constructor(
    readonly code: string,
    readonly detail: string | null = null,
  ) {
    super(detail ?? code);
    this.name = 'ErreurImportIa';
  }
}

export const INTERVALLE_SONDAGE_MS = 1500;
export const DUREE_REPRISE_MS = 3_300_000;
const CLE_DERNIER = 'ovrelia.import.dernier';

const disponibilites = new WeakMap<ClientService, Promise<boolean>>();

/** Asked once per run and remembered; any failure means unavailable. */
export function iaDisponible(service: ClientService): Promise<boolean> {
  let p = disponibilites.get(service);
  if (!p) {
    p = service
      .requete('GET', '/ia', undefined, false)
      .then(async (r) => r.ok && ((await r.json()) as { disponible?: unknown }).disponible === true)
      .catch(() => false);
    disponibilites.set(service, p);
  }
  return p;
}

async function echec(r: Response): Promise<ErreurImportIa> {
  let corps: { code?: unknown; message?: unknown } = {};
  try {
    corps = (await r.json()) as typeof corps;
  } catch {
    /* no JSON body */
  }
  const detail = typeof corps.message === 'string' ? corps.message : null;
  if (r.status === 401) return new ErreurImportIa('non_connecte', detail);
  if (r.status === 413) return new ErreurImportIa('fichier_trop_gros', detail);
  if (r.status === 429) return new ErreurImportIa('occupe', detail);
  return new ErreurImportIa(typeof corps.code === 'string' ? corps.code : 'interne', detail);
}

const envois = new WeakMap<object, Promise<string>>();

/** The job id of a chosen file: one upload per file, a failed one forgotten so it may be retried. */
export function televerserImport(
  service: ClientService,
  fichier: { nom: string; octets: Uint8Array },
  genre: 'dqe' | 'bibliotheque' = 'dqe',
): Promise<string> {
  const deja = envois.get(fichier.octets);
  if (deja) return deja;
  const envoi = (async () => {
    let r: Response;
    try {
      r = await service.televerser(genre === 'dqe' ? '/imports' : '/imports?genre=bibliotheque', fichier.nom, fichier.octets);
    } catch {
      throw new ErreurImportIa('reseau');
    }
    if (!r.ok) throw await echec(r);
    const { id } = (await r.json()) as { id: string };
    return id;
  })();
  envois.set(fichier.octets, envoi);
  envoi.catch(() => envois.delete(fichier.octets));
  return envoi;
}

/** Polls the job until it ends; `annule` is asked before each request. */
export async function suivreImport<R>(
  service: ClientService,
  id: string,
  progression: (t: TravailImport<R>) => void,
  annule: () => boolean,
  attendre: (ms: number) => Promise<void> = (ms) => new Promise((ok) => setTimeout(ok, ms)),
): Promise<TravailImport<R>> {
  for (;;) {
    if (annule()) throw new ErreurImportIa('annule');
    let r: Response;
    try {
      r = await service.requete('GET', `/imports/${encodeURIComponent(id)}`);
    } catch {
      throw new ErreurImportIa('reseau');
    }
    if (!r.ok) throw await echec(r);
    const travail = (await r.json()) as TravailImport<R>;
    progression(travail);
    if (travail.etat === 'terminee') return travail;
    if (travail.etat === 'erreur') throw new ErreurImportIa(travail.erreur?.code ?? 'interne', travail.erreur?.message || null);
    await attendre(INTERVALLE_SONDAGE_MS);
  }
}

export interface DerniereAnalyse {
  id: string;
  nomFichier: string;
  date: string;
}

export function noterDerniereAnalyse(id: string, nomFichier: string, maintenant = new Date()): void {
  ecrirePreference(CLE_DERNIER, JSON.stringify({ id, nomFichier, date: maintenant.toISOString() }));
}

/** The last analysis when it is younger than 55 minutes; an unreadable record counts as none. */
export function derniereAnalyse(maintenant = Date.now()): DerniereAnalyse | null {
  try {
    const r = JSON.parse(lirePreference(CLE_DERNIER) ?? 'null') as Partial<DerniereAnalyse> | null;
    if (!r || typeof r.id !== 'string' || typeof r.nomFichier !== 'string' || typeof r.date !== 'string') return null;
    const age = maintenant - Date.parse(r.date);
    return Number.isFinite(age) && age >= 0 && age < DUREE_REPRISE_MS ? { id: r.id, nomFichier: r.nomFichier, date: r.date } : null;
  } catch {
    return null;
  }
}

export function oublierDerniereAnalyse(): void {
  effacerPreference(CLE_DERNIER);
}
