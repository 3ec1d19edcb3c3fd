// A K as the panels show it: ≈ K to 4 decimals, the exact fraction, the
// margin, the negative-profit warning; the impossible combination instead
// when the fields cannot make a K.
import { useTranslation } from 'react-i18next';
import type { AffichageK as Calcul } from '../engine/pricing';
import { formaterDecimal, formaterFixe } from '../format';

export function AffichageK({ calcul, impossible }: { calcul: Calcul; impossible: string }) {
  const { t, i18n } = useTranslation();
  const l = i18n.language;
  if (calcul.erreur !== undefined)
    return (
      <p className="erreur-k" role="status">
        {impossible}
      </p>
    );
  return (
    <div className="affichage-k">
      <p className="valeur-k" dir="ltr" data-testid="valeur-k">
        K ≈ {formaterFixe(calcul.k, l, 4)}
      </p>
      <p className="formule-k" dir="ltr">
        (1 + {formaterDecimal(calcul.fc, l, 2)} %) / (1 − {formaterDecimal(calcul.s, l, 2)} %) = {formaterDecimal(calcul.numerateur, l, 6)}{' '}
        / {formaterDecimal(calcul.denominateur, l, 6)}
      </p>
      <p>{t('prix.k.marge', { marge: formaterDecimal(calcul.marge, l, 1) })}</p>
      {calcul.beneficeNegatif && <p className="negatif">{t('prix.benefice.negatif')}</p>}
      <p className="aide">{t('prix.kExact')}</p>
    </div>
  );
}
