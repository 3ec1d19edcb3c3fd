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
}

/** What the account needs from the document sync. */
export interface PortSynchro {
  demarrer(organisationId: string, lectureSeule: boolean): Promise<void>;
  arreter(vider: boolean): Promise<void>;
}

export class Compte {
  private etatCourant: EtatCompte = { etat: 'inconnu', moi: null };
  private requeteMoi: Promise<boolean> | null = null;
  private readonly ecouteurs = new Set<() => void>();

  /**
   * `moiDemande`: the current-user request already sent at start-up (see prechargement.ts); the
   * first query takes its answer instead of asking again.
   */
  constructor(
    readonly service: ClientService,
    private readonly synchro: PortSynchro,
    private moiDemande: Promise<Moi | null> | null = null,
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

  private async chargerMoi(demande: Promise<Moi | null>): Promise<boolean> {
    const moi = await demande;
    if (!moi) {
      this.fixer({ etat: 'deconnecte', moi: null });
      return false;
    }
    this.fixer({ etat: 'connecte', moi });
    await this.synchro.demarrer(moi.organisation.organisationId, moi.organisation.role === 'lecteur');
    return true;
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
/** The current user, or null when no one is signed in (or the service cannot tell). */
export async function demanderMoi(service: ClientService): Promise<Moi | null> {
  try {
    const moi = await service.json<Moi>('GET', '/auth/moi');
    return estMoi(moi) ? moi : null;
  } catch {
    return null;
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
