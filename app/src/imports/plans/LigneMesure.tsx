// One plan measure in a table: its check box, label and value, and when chosen
// the designation, height (lengths), coefficient and the resulting unit.
import { useTranslation } from 'react-i18next';
import type { NatureMesure } from '../../engine/plans';
import type { ChoixMesure } from './choix-mesures';

export function uniteResultante(nature: NatureMesure, hauteur: string): string {
  if (nature === 'blocs') return 'u';
  if (nature === 'longueur') return hauteur.trim() ? 'm²' : 'ml';
  return 'm²';
}

export function LigneMesure({
  libelle,
  valeur,
  nature,
  choix,
  basculer,
  changer,
}: {
  libelle: string;
  valeur: string;
  nature: NatureMesure;
  choix: ChoixMesure | null;
  basculer: (oui: boolean) => void;
  changer: (champ: keyof ChoixMesure, valeur: string) => void;
}) {
  const { t } = useTranslation();
  return (
    <tr className={choix ? 'choisie' : undefined}>
      <td>
        <input type="checkbox" aria-label={libelle} checked={!!choix} onChange={(e) => basculer(e.target.checked)} />
      </td>
      <td>{libelle}</td>
      <td className="nombre">
        <bdi>{valeur}</bdi>
      </td>
      <td>
        {choix && (
          <input
            aria-label={t('plans.colonnes.designation')}
            placeholder={t('plans.indices.designation')}
            value={choix.designation}
            aria-invalid={!choix.designation.trim()}
            onChange={(e) => changer('designation', e.target.value)}
          />
        )}
      </td>
      <td>
        {choix && nature === 'longueur' && (
          <input
            className="court"
            aria-label={t('plans.colonnes.hauteur')}
            placeholder={t('plans.indices.hauteur')}
            value={choix.hauteur}
            inputMode="decimal"
            onChange={(e) => changer('hauteur', e.target.value)}
          />
        )}
      </td>
      <td>
        {choix && (
          <input
            className="court"
            aria-label={t('plans.colonnes.coefficient')}
            placeholder={t('plans.indices.coefficient')}
            value={choix.coefficient}
            inputMode="decimal"
            onChange={(e) => changer('coefficient', e.target.value)}
          />
        )}
      </td>
      <td>{choix && <bdi>{uniteResultante(nature, choix.hauteur)}</bdi>}</td>
    </tr>
  );
}
