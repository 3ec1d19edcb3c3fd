// The next-step hint of an affaire on the list; in cards, with the quote's progress bar.
import { Link } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import type { Affaire } from '../../engine/workspace';
import { totauxDqe } from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { formaterPourcentage } from '../../format';
import { useApplication } from '../../cadre/contexte';
import './affaires.css';
import { etapeSuivante } from './etape';

const AVEC_AVANCEMENT = new Set(['mesurer', 'chiffrer', 'remettre']);

/** `differe`: the DQE figures are not computed yet (see apres-peinture.ts). */
export function EtapeAffaire({ affaire, carte, differe = false }: { affaire: Affaire; carte: boolean; differe?: boolean }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  // Only a study in progress needs its DQE figures.
  const enEtude = affaire.statut === 'brouillon';
  const chiffres = useMagasin(espace, 'prix', (e) => (enEtude && !differe ? totauxDqe(e, affaire.id) : null));
  if (enEtude && differe) return <span className="etape-affaire" data-testid="etape-affaire" aria-busy="true" />;
  const etape = etapeSuivante(affaire.statut, chiffres);
  const texte = t(`affaires.etapes.${etape.code}`, etape.compte === null ? {} : { count: etape.compte });
  const pourcent = formaterPourcentage(String(etape.avancement), i18n.language, 0);
  return (
    <>
      <span className="etape-affaire" data-testid="etape-affaire">
        {etape.section ? (
          <Link to="/affaires/$affaireId/$section" params={{ affaireId: affaire.id, section: etape.section }}>
            {texte}
          </Link>
        ) : (
          texte
        )}
      </span>
      {carte && AVEC_AVANCEMENT.has(etape.code) && (
        <div className="avancement">
          <span className="libelle" id={`avancement-${affaire.id}`}>
            {t('affaires.avancement')}
          </span>
          <progress max={100} value={etape.avancement} aria-labelledby={`avancement-${affaire.id}`} />
          {/* Kept as "42 %" in right-to-left text too: the no-break space would otherwise send the sign to the other side. */}
          <span dir="ltr">{pourcent}</span>
        </div>
      )}
    </>
  );
}
