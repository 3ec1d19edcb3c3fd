// The document sync, page side: timers, transport and the published state.
// Every decision (what to send, what a 409 replaces, what a pull takes, the
// state shown) is the engine's, through its `synchro.*` operations; this
// class only decides when to ask and carries the requests.
import type { EspaceDeTravail, NomMagasin } from '../engine/espace';
import {
  arreterSynchro,
  chargerSynchro,
  demarrerSynchro,
  envoyerSynchro,
  planifierSynchro,
  recevoirTirageSynchro,
  repondreSynchro,
  terminerEnvoiSynchro,
  tirerSynchro,
  type EtatSynchro,
} from '../engine/synchro';
import type { Prechargement } from './prechargement';
import type { ReponseService } from './service';

export type { ReponseService };
export type Transport = (
  methode: 'GET' | 'PUT',
  chemin: string,
  corps?: unknown,
  options?: { octets?: boolean },
) => Promise<ReponseService>;

/** What the sync needs of `document`: the visibility and its change event. */
export interface Visibilite {
  readonly visibilityState: string;
  addEventListener(type: 'visibilitychange', ecouteur: () => void): void;
  removeEventListener(type: 'visibilitychange', ecouteur: () => void): void;
}

export interface OptionsSynchro {
  /** Delay between the last change and the send (ms). */
  delaiEnvoi?: number;
  /** Interval between two pulls (ms). */
  intervalleTirage?: number;
  /** The page's document; none under Node. */
  visibilite?: Visibilite | null;
  /** The first full load, already asked for at start-up (see prechargement.ts). */
  prechargement?: Promise<Prechargement | null> | null;
}

// Every store whose content is synchronised (the tabs are not).
export const MAGASINS_SYNCHRONISES: readonly NomMagasin[] = [
  'affaires',
  'metre',
  'prix',
  'ressources',
  'situations',
  'couts',
  'versions',
  'parametres',
  'modeles',
];

// Marks of the first load, read by the start-up benchmark.
const marquer = (nom: string) => globalThis.performance?.mark?.(nom);
export class Synchronisation {
  private publie: EtatSynchro = { etat: 'inactif', conflits: 0, lectureSeule: false, refus: null };
  private readonly ecouteurs = new Set<() => void>();
  private readonly delaiEnvoi: number;
  private readonly intervalleTirage: number;
  private readonly visibilite: Visibilite | null;
  private desabonnements: (() => void)[] = [];
  private minuteurEnvoi: ReturnType<typeof setTimeout> | null = null;
  private minuteurTirage: ReturnType<typeof setInterval> | null = null;
  // A start whose load found no service: tried again at the pull interval.
  private minuteurReprise: ReturnType<typeof setTimeout> | null = null;
  private surVisibilite: (() => void) | null = null;
  // Each send starts after the previous one ended; the chain never rejects.
  private chaine: Promise<void> = Promise.resolve();
  private tirageEnCours: Promise<void> | null = null;
  // Set while the engine applies the service's data: those store changes are not sent back.
  private appliquant = false;
  private prechargement: Promise<Prechargement | null> | null;

  constructor(
    private readonly espace: EspaceDeTravail,
    private readonly transport: Transport,
    options: OptionsSynchro = {},
  ) {
    this.delaiEnvoi = options.delaiEnvoi ?? 1000;
    this.intervalleTirage = options.intervalleTirage ?? 20_000;
    this.prechargement = options.prechargement ?? null;
    this.visibilite = options.visibilite !== undefined ? options.visibilite : ((globalThis as { document?: Visibilite }).document ?? null);
  }

  /** The published state; the same object until it changes (useSyncExternalStore). */
  etat(): EtatSynchro {
    return this.publie;
  }

  abonner(ecouteur: () => void): () => void {
    this.ecouteurs.add(ecouteur);
    return () => this.ecouteurs.delete(ecouteur);
  }

  /** Loads the organisation's documents and starts syncing; never fails (offline on any trouble). */
  async demarrer(organisationId: string, lectureSeule: boolean): Promise<void> {
    this.annulerReprise();
    try {
      await this.demarrage(organisationId, lectureSeule);
    } catch (e) {
      console.warn('[ovrelia] synchronisation : démarrage interrompu', e);
    }
  }

  private async demarrage(organisationId: string, lectureSeule: boolean): Promise<void> {
    let r = this.moteur(() => demarrerSynchro(this.espace, organisationId, lectureSeule));
    // Another organisation is synced: it is stopped (its pending changes sent, its data kept) first.
    for (let essais = 0; r.suite === 'arreter' && essais < 3; essais++) {
      await this.arreter(false);
      r = this.moteur(() => demarrerSynchro(this.espace, organisationId, lectureSeule));
    }
    if (r.suite !== 'charger' || !r.chemin) return;
    // The whole workspace: its bytes go to the engine as they came.
    marquer('ovrelia:synchro-demandee');
    const reponse =
      (await this.prendrePrechargement(organisationId, r.chemin)) ?? (await this.requete('GET', r.chemin, undefined, { octets: true }));
    marquer('ovrelia:synchro-recue');
    const session = r.session;
    const chargement = this.moteur(() => chargerSynchro(this.espace, session, reponse));
    marquer('ovrelia:synchro-chargee');
    if (!chargement.ok) {
      if (reponse.statut === 'reseau') this.reprendreDemarrage(organisationId, lectureSeule);
      return;
    }
    this.brancher();
    this.planifier(0);
  }

  private reprendreDemarrage(organisationId: string, lectureSeule: boolean): void {
    this.annulerReprise();
    this.minuteurReprise = setTimeout(() => {
      this.minuteurReprise = null;
      void this.demarrer(organisationId, lectureSeule);
    }, this.intervalleTirage);
  }

  private annulerReprise(): void {
    if (this.minuteurReprise !== null) clearTimeout(this.minuteurReprise);
    this.minuteurReprise = null;
  }

  /** The answer asked for at start-up, once, when it is this load's: a success for this organisation. */
  private async prendrePrechargement(organisationId: string, chemin: string): Promise<ReponseService | null> {
    const attendu = this.prechargement;
    this.prechargement = null;
    const p = attendu && chemin === '/documents' ? await attendu : null;
    if (!p || p.organisationId !== organisationId || p.reponse.statut === 'reseau') return null;
    return p.reponse.statut >= 200 && p.reponse.statut < 300 ? p.reponse : null;
  }

  /** Sends what is pending, then stops; `vider` also empties the workspace (sign-out). */
  async arreter(vider: boolean): Promise<void> {
    this.annulerReprise();
    // A change made while the last sends run is sent too.
    for (let tours = 0; tours < 5; tours++) {
      await this.attendreEnvois();
      if (this.minuteurEnvoi === null) break;
    }
    this.debrancher();
    this.annulerMinuteurEnvoi();
    this.moteur(() => arreterSynchro(this.espace, vider));
  }

  /** Sends a pending change at once and waits until every send has ended. */
  async attendreEnvois(): Promise<void> {
    if (this.minuteurEnvoi !== null) {
      this.annulerMinuteurEnvoi();
      this.ajouterEnvoi();
    }
    await this.chaine;
  }

  /** Asks the service for what changed elsewhere (one pull at a time). */
  tirer(): Promise<void> {
    this.tirageEnCours ??= this.tirage().finally(() => {
      this.tirageEnCours = null;
    });
    return this.tirageEnCours;
  }

  private async tirage(): Promise<void> {
    try {
      const { chemin, session } = this.moteur(() => tirerSynchro(this.espace));
      if (!chemin) return;
      // Mostly the echo of our own writes: the engine passes over what it knows without reading it.
      const reponse = await this.requete('GET', chemin, undefined, { octets: true });
      const r = this.moteur(() => recevoirTirageSynchro(this.espace, session, reponse));
      if (r.planifier) this.planifier(0);
    } catch (e) {
      console.warn('[ovrelia] synchronisation : tirage interrompu', e);
    }
  }

  private planifier(delai: number): void {
    if (!this.moteur(() => planifierSynchro(this.espace)).planifier) return;
    this.annulerMinuteurEnvoi();
    this.minuteurEnvoi = setTimeout(() => {
      this.minuteurEnvoi = null;
      this.ajouterEnvoi();
    }, delai);
  }

  private ajouterEnvoi(): void {
    this.chaine = this.chaine
      .then(() => this.envoi())
      .catch((e) => {
        console.warn('[ovrelia] synchronisation : envoi interrompu', e);
        try {
          this.moteur(() => terminerEnvoiSynchro(this.espace, true));
        } catch {
          /* the engine itself failed: nothing more to tell it */
        }
      });
  }

  private async envoi(): Promise<void> {
    const { ecritures } = this.moteur(() => envoyerSynchro(this.espace));
    if (ecritures.length === 0) return;
    for (const e of ecritures) {
      const reponse = await this.requete('PUT', e.chemin, e.corps);
      if (!this.moteur(() => repondreSynchro(this.espace, e.id, reponse)).continuer) break;
    }
    this.moteur(() => terminerEnvoiSynchro(this.espace, false));
  }

  private async requete(methode: 'GET' | 'PUT', chemin: string, corps?: unknown, options?: { octets?: boolean }): Promise<ReponseService> {
    try {
      const r = await this.transport(methode, chemin, corps, options);
      if (r.statut === 'reseau') return r;
      if (r.octets instanceof Uint8Array) return { statut: r.statut, corps: null, octets: r.octets };
      return { statut: r.statut, corps: r.corps ?? null };
    } catch {
      return { statut: 'reseau' };
    }
  }

  private brancher(): void {
    this.debrancher();
    for (const nom of MAGASINS_SYNCHRONISES) {
      this.desabonnements.push(this.espace.abonner(nom, () => this.surChangement()));
    }
    this.minuteurTirage = setInterval(() => void this.tirer(), this.intervalleTirage);
    if (this.visibilite) {
      const v = this.visibilite;
      this.surVisibilite = () => {
        if (v.visibilityState === 'visible') void this.tirer();
      };
      v.addEventListener('visibilitychange', this.surVisibilite);
    }
  }

  private debrancher(): void {
    for (const d of this.desabonnements) d();
    this.desabonnements = [];
    if (this.minuteurTirage !== null) clearInterval(this.minuteurTirage);
    this.minuteurTirage = null;
    if (this.visibilite && this.surVisibilite) this.visibilite.removeEventListener('visibilitychange', this.surVisibilite);
    this.surVisibilite = null;
  }

  private surChangement(): void {
    if (this.appliquant) return;
    this.planifier(this.delaiEnvoi);
  }

  private annulerMinuteurEnvoi(): void {
    if (this.minuteurEnvoi !== null) clearTimeout(this.minuteurEnvoi);
    this.minuteurEnvoi = null;
  }

  /**
   * One sync operation of the engine. The store notifications it causes are
   * delivered before it returns, so the flag covers exactly them.
   */
  private moteur<T extends EtatSynchro>(appel: () => T): T {
    const avant = this.appliquant;
    this.appliquant = true;
    let r: T;
    try {
      r = appel();
    } finally {
      this.appliquant = avant;
    }
    if (
      r.etat !== this.publie.etat ||
      r.conflits !== this.publie.conflits ||
      r.lectureSeule !== this.publie.lectureSeule ||
      (r.refus ?? null) !== (this.publie.refus ?? null)
    ) {
      this.publie = { etat: r.etat, conflits: r.conflits, lectureSeule: r.lectureSeule, refus: r.refus ?? null };
      for (const e of [...this.ecouteurs]) e();
    }
    return r;
  }
}
