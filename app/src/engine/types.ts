// Records exchanged with the engine. Decimal values are always plain decimal
// text ("12.5"), never JavaScript numbers.

export type DecimalTexte = string;
export type Dimension = 'longueur' | 'largeur' | 'hauteur';

export interface Lot {
  id: string;
  parent: string;
  type: 'lot';
  code: string;
  designation: string;
  installation?: boolean;
}

export interface Poste {
  id: string;
  parent: string;
  type: 'poste';
  code: string;
  designation: string;
  unite: string;
  quantiteSaisie: DecimalTexte;
  origine: 'saisie' | 'importee';
  referencePlan: string;
  note: string;
  prestation?: 'fourni_pose' | 'fourniture' | 'pose';
  natureQuantite?: 'presumee' | 'forfaitaire';
}

export interface Ligne {
  id: string;
  parent: string;
  type: 'ligne';
  designation: string;
  deduction: boolean;
  nombre: DecimalTexte;
  longueur: DecimalTexte;
  largeur: DecimalTexte;
  hauteur: DecimalTexte;
  formule: string;
  referencePlan: string;
  note: string;
}

export type Noeud = Lot | Poste | Ligne;

export interface Metre {
  noeuds: Record<string, Noeud>;
  enfants: Record<string, string[]>;
}

export type ResultatLigne =
  | { ok: true; quantite: DecimalTexte }
  | {
      ok: false;
      erreur: 'incomplet' | 'invalide';
      dimension: Dimension | null;
      /** The engine's French text; `code` and `parametres` word it in the user's language. */
      message: string;
      code?: string;
      parametres?: Record<string, string>;
    };

export interface ResultatPoste {
  quantite: DecimalTexte | null;
  origine: 'calculee' | 'saisie' | 'importee' | null;
  lignesEnErreur: number;
}

export interface CalculMetre {
  lignes: Record<string, ResultatLigne>;
  postes: Record<string, ResultatPoste>;
}

export interface Unite {
  code: string;
  groupe: 'longueur' | 'surface' | 'volume' | 'poids' | 'capacite' | 'unite' | 'temps';
  dimensions: Dimension[];
  alias: string[];
}
