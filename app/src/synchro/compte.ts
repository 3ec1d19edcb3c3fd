// The signed-in user: one shared current-user query gating the application,
// sign-in, sign-up, sign-out and the organisation switch.
import { ClientService, ErreurService } from './service';

export type Role = 'admin' | 'chiffreur' | 'lecteur';

export interface Moi {
  utilisateur: { id: string; nom: string; email: string };
  organisation: { organisationId: string; nom: string; role: Role };
  organisations: { organisationId: string; nom: string; role: Role }[];
}

export interface EtatCompte {
  etat: 'inconnu' | 'connecte' | 'deconnecte';
  moi: Moi | null;
  /** The service did not answer: a signed-in start works on the local copy, a signed-out one says why. */
  horsLigne?: boolean;
}

/** The current user as the service last gave it: what an offline start works as. */
export interface MemoireCompte {
  lire(): Moi | null;
  ecrire(moi: Moi | null): void;
}

const CLE_DERNIER = 'ovrelia.compte.dernier';

/** The browser's local storage (none under Node: nothing is remembered). */
export const memoireNavigateur: MemoireCompte = {
  lire() {
    try {
      const m: unknown = JSON.parse(globalThis.localStorage?.getItem(CLE_DERNIER) ?? 'null');
      return estMoi(m) ? m : null;
    } catch {
      return null;
    }
  },
  ecrire(moi) {
    try {
      if (moi) globalThis.localStorage?.setItem(CLE_DERNIER, JSON.stringify(moi));
      else globalThis.localStorage?.removeItem(CLE_DERNIER);
    } catch {
      /* a full or refused storage only costs the offline start */
    }
  },
};

/** The answer to "who is signed in": a user, no one, or no answer from the service. */
export type ReponseMoi = Moi | null | 'reseau';

/** What the account needs from the document sync. */
export interface PortSynchro {
  demarrer(organisationId: string, lectureSeule: boolean): Promise<void>;
  arreter(vider: boolean): Promise<void>;
}

export class Compte {
  private etatCourant: EtatCompte = { etat: 'inconnu', moi: null };
  private requeteMoi: Promise<boolean> | null = null;
  private readonly ecouteurs = new Set<() => void>();
  private minuteurRetour: ReturnType<typeof setInterval> | null = null;

  /**
   * `moiDemande`: the current-user request already sent at start-up (see prechargement.ts); the
   * first query takes its answer instead of asking again.
   */
  constructor(
    readonly service: ClientService,
    private readonly synchro: PortSynchro,
    private moiDemande: Promise<ReponseMoi> | null = null,
    private readonly memoire: MemoireCompte = memoireNavigateur,
    /** How often an offline start asks the service again (ms). */
    private readonly intervalleRetour = 15_000,
  ) {}

  etat(): EtatCompte {
    return this.etatCourant;
  }
  abonner(ecouteur: () => void): () => void {
    this.ecouteurs.add(ecouteur);
    return () => this.ecouteurs.delete(ecouteur);
  }
  private fixer(etat: EtatCompte) {
    this.etatCourant = etat;
    for (const e of [...this.ecouteurs]) e();
  }

  /** Whether a user is signed in; one request shared by every caller unless forced. */
  utilisateur(forcer = false): Promise<boolean> {
    if (!this.requeteMoi || forcer) {
      const deja = forcer ? null : this.moiDemande;
      this.moiDemande = null;
      this.requeteMoi = this.chargerMoi(deja ?? demanderMoi(this.service));
    }
    return this.requeteMoi;
  }

  private async chargerMoi(demande: Promise<ReponseMoi>): Promise<boolean> {
    const moi = await demande;
    if (moi === 'reseau') {
      // No answer: the last user of this machine keeps working on the local
      // copy, and the service is asked again until it answers.
      const dernier = this.memoire.lire();
      this.fixer({ etat: dernier ? 'connecte' : 'deconnecte', moi: dernier, horsLigne: true });
      if (!dernier) return false;
      this.surveillerRetour();
      await this.synchro.demarrer(dernier.organisation.organisationId, dernier.organisation.role === 'lecteur');
      return true;
    }
    this.arreterSurveillance();
    this.memoire.ecrire(moi);
    if (!moi) {
      this.fixer({ etat: 'deconnecte', moi: null });
      return false;
    }
    this.fixer({ etat: 'connecte', moi });
    await this.synchro.demarrer(moi.organisation.organisationId, moi.organisation.role === 'lecteur');
    return true;
  }

  private surveillerRetour() {
    if (this.minuteurRetour !== null) return;
    this.minuteurRetour = setInterval(() => void this.verifierRetour(), this.intervalleRetour);
  }

  private arreterSurveillance() {
    if (this.minuteurRetour !== null) clearInterval(this.minuteurRetour);
    this.minuteurRetour = null;
  }

  /** While offline: the service's answer, once it comes, replaces the local copy of the user. */
  async verifierRetour(): Promise<void> {
    const reponse = await demanderMoi(this.service);
    if (reponse === 'reseau') return;
    if (reponse === null) {
      // The session ended meanwhile: signed out, the local changes kept for the next sign-in.
      this.arreterSurveillance();
      await this.synchro.arreter(false);
    }
    this.requeteMoi = this.chargerMoi(Promise.resolve(reponse));
    await this.requeteMoi;
  }

  private async avecJeton(reponse: unknown) {
    const jeton = (reponse as { jeton?: unknown } | null)?.jeton;
    if (typeof jeton === 'string') await this.service.stockerJeton(jeton);
    await this.utilisateur(true);
  }

  async connecter(email: string, motDePasse: string): Promise<void> {
    await this.avecJeton(await this.service.json('POST', '/auth/connexion', { email: email.trim(), motDePasse }));
  }

  async inscrire(d: { nom: string; email: string; motDePasse: string; organisation: { nom: string; pays: string; devise: string } }) {
    await this.avecJeton(await this.service.json('POST', '/auth/inscription', { ...d, email: d.email.trim() }));
  }

  async deconnecter(): Promise<void> {
    await this.synchro.arreter(true);
    try {
      await this.service.json('POST', '/auth/deconnexion');
    } catch {
      /* signed out here whatever the service says */
    }
    await this.service.stockerJeton(null);
    this.arreterSurveillance();
    this.memoire.ecrire(null);
    this.requeteMoi = Promise.resolve(false);
    this.fixer({ etat: 'deconnecte', moi: null });
  }

  async changerOrganisation(organisationId: string): Promise<void> {
    try {
      await this.service.json('POST', '/auth/organisation', { organisationId });
    } catch {
      /* ignored: the current user tells where we are */
    }
    await this.utilisateur(true);
  }

  async accepterInvitation(jeton: string, corps: { nom?: string; motDePasse?: string }) {
    await this.avecJeton(await this.service.json('POST', `/invitations/${encodeURIComponent(jeton)}/accepter`, corps));
  }
}

// An answer that does not describe a user counts as no user.
/** The current user; null when no one is signed in; 'reseau' when the service did not answer. */
export async function demanderMoi(service: ClientService): Promise<ReponseMoi> {
  try {
    const moi = await service.json<Moi>('GET', '/auth/moi');
    return estMoi(moi) ? moi : null;
  } catch (e) {
    return e instanceof ErreurService && e.code === 'reseau' ? 'reseau' : null;
  }
}

function estMoi(m: unknown): m is Moi {
  const x = m as Moi | null;
  return (
    !!x &&
    typeof x.utilisateur?.id === 'string' &&
    typeof x.utilisateur.nom === 'string' &&
    typeof x.organisation?.organisationId === 'string' &&
    ['admin', 'chiffreur', 'lecteur'].includes(x.organisation.role) &&
    Array.isArray(x.organisations)
  );
}

/** The dictionary code of a failed account call (a bad field becomes invalide_<field>). */
export function codeErreur(e: unknown): string {
  if (!(e instanceof ErreurService)) return 'interne';
  if (e.code === 'demande_invalide' && e.champ) return `invalide_${e.champ.split('.').pop()}`;
  return e.code;
}

/** A `retour` address is followed only when it stays inside the application. */
export function retourSur(retour: unknown): string {
  // "/\\" is read as "//" by browsers: another site, not ours.
  const sur = typeof retour === 'string' && retour.startsWith('/') && !retour.startsWith('//') && !retour.startsWith('/\\');
  return sur ? (retour as string) : '/affaires';
}
