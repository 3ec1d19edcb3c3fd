// The service client: every request carries the service's cookies and, inside
// the desktop host only, the session token as a Bearer header.
import type { ReponseService } from '../engine/synchro';
import { pontBureau, type PontBureau } from './pont-bureau';

export class ErreurService extends Error {
  constructor(
    readonly code: string,
    readonly champ?: string,
  ) {
    super(code);
    this.name = 'ErreurService';
  }
}

/** `texte`: the body as it came, when asked for instead of `corps` (the engine reads it itself). */
/** `octets`: the body as it came (asked for with `octets`), for the engine to read itself. */
export type { ReponseService };

const DELAI_MAX_MS = 60_000;

export const URL_SERVICE: string = (import.meta.env?.VITE_OVRELIA_SERVICE ?? 'http://127.0.0.1:8787').replace(/\/+$/, '');

export class ClientService {
  private jeton: string | null = null;
  private lecture: Promise<void> | null = null;
  readonly base: string;

  constructor(
    base: string = URL_SERVICE,
    private readonly pont: PontBureau | null = pontBureau(),
    private readonly faireFetch: typeof fetch = (...a) => fetch(...a),
  ) {
    this.base = base.replace(/\/+$/, ''); // paths start with "/"
  }

  /** Reads the stored token once, on the first request (desktop host only). */
  private jetonLu(): Promise<void> {
    if (!this.pont) return Promise.resolve();
    this.lecture ??= this.pont.invoke('jeton_lire').then(
      (j) => {
        this.jeton = typeof j === 'string' && j.length > 0 ? j : null;
      },
      () => {
        this.jeton = null;
      },
    );
    return this.lecture;
  }

  /** Keeps (or forgets) the token; only the desktop host stores one. */
  async stockerJeton(jeton: string | null): Promise<void> {
    if (!this.pont) return;
    this.jeton = jeton;
    this.lecture = Promise.resolve();
    try {
      if (jeton) await this.pont.invoke('jeton_ecrire', { jeton });
      else await this.pont.invoke('jeton_effacer');
    } catch {
      /* a credential-store failure is ignored: the session still works for this run */
    }
  }

  async requete(methode: string, chemin: string, corps?: unknown, avecSession = true): Promise<Response> {
    await this.jetonLu();
    const entetes: Record<string, string> = {};
    if (corps !== undefined) entetes['content-type'] = 'application/json';
    if (avecSession && this.jeton) entetes.authorization = `Bearer ${this.jeton}`;
    return this.faireFetch(this.base + chemin, {
      method: methode,
      headers: entetes,
      body: corps === undefined ? undefined : JSON.stringify(corps),
      credentials: avecSession ? 'include' : 'omit',
      // A service that never answers counts as no answer, so nothing waits forever.
      signal: AbortSignal.timeout(DELAI_MAX_MS),
    });
  }

  /** A file sent as the multipart form field `fichier`; the browser writes the form's boundary. */
  async televerser(chemin: string, nom: string, octets: Uint8Array): Promise<Response> {
    await this.jetonLu();
    const formulaire = new FormData();
    formulaire.append('fichier', new Blob([octets as Uint8Array<ArrayBuffer>]), nom);
    const entetes: Record<string, string> = {};
    if (this.jeton) entetes.authorization = `Bearer ${this.jeton}`;
    return this.faireFetch(this.base + chemin, {
      method: 'POST',
      headers: entetes,
      body: formulaire,
      credentials: 'include',
      signal: AbortSignal.timeout(DELAI_MAX_MS),
    });
  }

  /**
   * A request whose answer is kept whatever its status (the document sync needs 409 bodies);
   * with `texte`, the body is given as text, not parsed.
   */
  async brute(methode: string, chemin: string, corps?: unknown, { octets = false } = {}): Promise<ReponseService> {
    let r: Response;
    try {
      r = await this.requete(methode, chemin, corps);
    } catch {
      return { statut: 'reseau' };
    }
    if (octets) {
      try {
        return { statut: r.status, corps: null, octets: r.status === 204 ? new Uint8Array(0) : new Uint8Array(await r.arrayBuffer()) };
      } catch {
        return { statut: 'reseau' }; // the connection broke while the body came
      }
    }
    let json: unknown;
    try {
      json = r.status === 204 ? null : await r.json();
    } catch {
      json = null;
    }
    return { statut: r.status, corps: json };
  }

  /** JSON call: the body on success, ErreurService (`reseau`, `interne` or the service's code) otherwise. */
  async json<T>(methode: string, chemin: string, corps?: unknown): Promise<T> {
    const r = await this.brute(methode, chemin, corps);
    if (r.statut === 'reseau') throw new ErreurService('reseau');
    if (r.statut < 200 || r.statut >= 300) {
      const c = (r.corps ?? {}) as { code?: unknown; champ?: unknown };
      throw new ErreurService(typeof c.code === 'string' ? c.code : 'interne', typeof c.champ === 'string' ? c.champ : undefined);
    }
    return r.corps as T;
  }
}
