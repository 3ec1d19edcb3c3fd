// The next-step hint of an affaire on the list; in cards, with the quote's progress bar.
import { Link } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import type { Affaire, EtapeSuivante } from '../../engine/workspace';
import { formaterPourcentage } from '../../format';
import './affaires.css';

const AVEC_AVANCEMENT = new Set(['mesurer', 'chiffrer', 'remettre']);

/** `etape` is null while a study's DQE figures are not computed yet (see apres-peinture.ts). */
export function EtapeAffaire({ affaire, etape, carte }: { affaire: Affaire; etape: EtapeSuivante | null; carte: boolean }) {
  const { t, i18n } = useTranslation();
  if (!etape) return <span className="etape-affaire" data-testid="etape-affaire" aria-busy="true" />;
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
