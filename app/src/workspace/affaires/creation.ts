// What the affaire dialog offers and does when it creates an affaire: the
// price libraries to choose from, the preset one, and the settings a new
// affaire receives beside its registry record (VAT of its country, library).
import type { EspaceDeTravail } from '../../engine/espace';
import { appliquerPrix, attribuerALaCreation, couvertureBibliotheque } from '../../engine/pricing';
import { type Affaire, creerAffaire, etatMagasin, packPays } from '../../engine/workspace';

export type TypeBibliotheque = 'entreprise' | 'importee' | 'ovrelia';

export interface BibliothequeProposee {
  id: string;
  nom: string;
  devise: string;
  type: TypeBibliotheque;
  renseignes: number;
  total: number;
}

interface EtatRessources {
  etat: {
    bibliotheques: Record<string, { nom?: string; devise?: string; origine?: { type?: TypeBibliotheque } }>;
    ordreBibliotheques: string[];
  };
}

/** Every library in library order with its coverage; the preset is the default library when it holds a price. */
export function bibliothequesProposees(espace: EspaceDeTravail): { choix: BibliothequeProposee[]; preselection: string | null } {
  return espace.lire('ressources', 'bibliothequesProposees', () => {
    const { bibliotheques, ordreBibliotheques } = etatMagasin<EtatRessources>(espace, 'ressources').etat;
    const choix = ordreBibliotheques
      .filter((id) => bibliotheques[id])
      .map((id) => {
        const b = bibliotheques[id]!;
        const c = couvertureBibliotheque(espace, id);
        return { id, nom: b.nom ?? '', devise: b.devise ?? 'XOF', type: b.origine?.type ?? 'entreprise', renseignes: c.renseignes, total: c.total };
      });
    const defaut = choix[0];
    return { choix, preselection: defaut && defaut.renseignes > 0 ? defaut.id : null };
  });
}

export type ChampsAffaire = Pick<Affaire, 'nom' | 'client' | 'pays' | 'devise' | 'dateLimiteRemise'>;

/**
 * Creates the affaire, gives it its country's VAT when that differs from the
 * company's, and assigns the chosen library (null: project prices only).
 */
export function creerAffaireReglee(espace: EspaceDeTravail, champs: ChampsAffaire, bibliotheque: string | null): string {
  const id = creerAffaire(espace, champs);
  const pack = packPays(espace, champs.pays, champs.devise);
  const tvaEntreprise = etatMagasin<{ tva?: string }>(espace, 'parametres').tva ?? '';
  if (pack.tva !== null && pack.tva !== tvaEntreprise) {
    appliquerPrix(espace, id, { operation: 'fixerTva', arguments: { valeur: pack.tva, sansEtape: true } });
  }
  attribuerALaCreation(espace, id, bibliotheque);
  return id;
}
