// The user's own AI provider settings. In the desktop host the whole record
// lives in the system keyring (commands ia_*); local storage only ever holds
// it with an empty key. Outside the host the key stays in memory for this run.
import { ecrirePreference, lirePreference } from '../../cadre/preferences';
import { pontBureau, type PontBureau } from '../../synchro/pont-bureau';

export type Fournisseur = 'gemini' | 'anthropic' | 'openai';
export const FOURNISSEURS: readonly Fournisseur[] = ['gemini', 'anthropic', 'openai'];
export const MODELE_PAR_DEFAUT = 'gemini-3.8-flash';
export const BASE_OPENAI = 'https://api.openai.com/v1';
const CLE_STOCKAGE = 'ovrelia.ia.config';

export interface ReglagesIA {
  fournisseur: Fournisseur;
  modele: string;
  cle: string;
  baseUrl: string;
}

export const REGLAGES_PAR_DEFAUT: ReglagesIA = { fournisseur: 'gemini', modele: MODELE_PAR_DEFAUT, cle: '', baseUrl: BASE_OPENAI };

/** A stored value read field by field: unknown or blank fields take their defaults. */
export function lireReglages(valeur: unknown): ReglagesIA {
  const v = (valeur && typeof valeur === 'object' ? valeur : {}) as Record<string, unknown>;
  const texte = (x: unknown) => (typeof x === 'string' ? x : '');
  return {
    fournisseur: FOURNISSEURS.includes(v.fournisseur as Fournisseur) ? (v.fournisseur as Fournisseur) : 'gemini',
    modele: texte(v.modele).trim() || MODELE_PAR_DEFAUT,
    cle: texte(v.cle),
    baseUrl: texte(v.baseUrl).trim() || BASE_OPENAI,
  };
}

export class MagasinReglagesIA {
  private reglages: ReglagesIA;
  private chargement: Promise<ReglagesIA> | null = null;

  constructor(private readonly pont: PontBureau | null) {
    let stocke: unknown;
    try {
      stocke = JSON.parse(lirePreference(CLE_STOCKAGE) ?? 'null');
    } catch {
      stocke = null;
    }
    // A key an older version left in local storage is never used.
    this.reglages = { ...lireReglages(stocke), cle: '' };
  }

  get actuels(): ReglagesIA {
    return this.reglages;
  }

  get dansLeBureau(): boolean {
    return this.pont !== null;
  }

  /** Reads the keyring once per run (desktop host); a failure keeps the defaults. */
  charger(): Promise<ReglagesIA> {
    this.chargement ??= (async () => {
      if (this.pont) {
        try {
          const texte = await this.pont.invoke('ia_lire');
          if (typeof texte === 'string' && texte) this.reglages = lireReglages(JSON.parse(texte));
        } catch {
          /* keyring unavailable or unreadable: defaults */
        }
      }
      return this.reglages;
    })();
    return this.chargement;
  }

  async modifier(champs: Partial<ReglagesIA>): Promise<ReglagesIA> {
    this.reglages = lireReglages({ ...this.reglages, ...champs });
    await this.enregistrer();
    return this.reglages;
  }

  effacerCle(): Promise<ReglagesIA> {
    return this.modifier({ cle: '' });
  }

  private async enregistrer(): Promise<void> {
    ecrirePreference(CLE_STOCKAGE, JSON.stringify({ ...this.reglages, cle: '' }));
    if (!this.pont) return;
    try {
      if (this.reglages.cle) await this.pont.invoke('ia_ecrire', { config: JSON.stringify(this.reglages) });
      else await this.pont.invoke('ia_effacer');
    } catch {
      /* a keyring failure is ignored: the settings hold for this run */
    }
  }
}

let magasin: MagasinReglagesIA | null = null;

/** The settings of this run, read from the keyring the first time the import dialog or the rubric asks. */
export function magasinReglagesIA(): MagasinReglagesIA {
  magasin ??= new MagasinReglagesIA(pontBureau());
  return magasin;
}
