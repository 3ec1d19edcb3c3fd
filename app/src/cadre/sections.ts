export const sectionsAffaire = ['apercu', 'metre', 'bibliotheque', 'prix', 'dqe', 'offre', 'situations', 'budget'] as const;
export type SectionAffaire = (typeof sectionsAffaire)[number];

/** What every section's screen receives. */
export interface ProprietesSection {
  affaireId: string;
}

export const rubriquesParametres = ['entreprise', 'chiffrage', 'equipe', 'modeles', 'donnees', 'ia'] as const;
export type RubriqueParametres = (typeof rubriquesParametres)[number];

export function sectionValide(s: string): SectionAffaire {
  return (sectionsAffaire as readonly string[]).includes(s) ? (s as SectionAffaire) : 'apercu';
}

export function rubriqueValide(r: string): RubriqueParametres {
  return (rubriquesParametres as readonly string[]).includes(r) ? (r as RubriqueParametres) : 'entreprise';
}

export const ongletsRessources = ['catalogue', 'ouvrages', 'bibliotheques'] as const;
export type OngletRessources = (typeof ongletsRessources)[number];
export function ongletRessourcesValide(o: string): OngletRessources {
  return (ongletsRessources as readonly string[]).includes(o) ? (o as OngletRessources) : 'catalogue';
}
