// The budget's indicators as a small bar chart: contract, budget, spent and
// projected cost on one scale, so that the margins show as the gaps.
import { useTranslation } from 'react-i18next';
import type { VueBudget } from '../engine/execution';

const BARRES = ['marche', 'budget', 'reel', 'projete'] as const;

export function GraphiqueIndicateurs({ vue }: { vue: VueBudget }) {
  const { t } = useTranslation();
  // Only the bars' lengths are drawn from these: the figures themselves are shown as the engine gives them.
  const valeurs = BARRES.map((cle) => Math.max(0, Number.parseFloat(vue.indicateurs[cle] ?? '0') || 0));
  const max = Math.max(...valeurs, 1);
  const largeur = 160;
  return (
    <svg
      className="graphique-budget"
      role="img"
      aria-label={t('budget.graphique')}
      width={largeur + 8}
      height={BARRES.length * 14}
      data-testid="graphique-budget"
    >
      {BARRES.map((cle, i) => (
        <g key={cle}>
          <title>{t(`budget.indicateurs.${cle}`)}</title>
          <rect
            className={`barre-${cle} ${cle === 'projete' && vue.indicateurs.margeEnRetrait ? 'depasse' : ''}`}
            x={0}
            y={i * 14 + 2}
            height={10}
            width={(valeurs[i] / max) * largeur}
          />
        </g>
      ))}
    </svg>
  );
}
