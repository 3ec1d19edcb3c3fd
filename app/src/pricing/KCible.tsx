// "Travailler au K global": the profit that gives the typed K with the other
// four fields, computed by the engine; the company settings and the affaire's
// K panel store it as their profit.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import { nombreSaisi } from '../engine/core';
import { CalcError } from '../engine/erreurs';
import { beneficePourK, type PourcentsK } from '../engine/pricing';
import { formaterDecimal } from '../format';

/** "Travailler au K global": the profit that gives the typed K with the other four fields. */
export function KCible({ k, desactive, ajuster }: { k: PourcentsK; desactive: boolean; ajuster: (benefice: string) => void }) {
  const { t, i18n } = useTranslation();
  const { espace, moteur } = useApplication();
  const [texte, setTexte] = useState('');
  let benefice: string | null = null;
  let invalide = false;
  if (texte.trim() !== '') {
    try {
      const lu = nombreSaisi(moteur, texte);
      benefice = lu === null ? null : beneficePourK(espace, lu, k);
    } catch (e) {
      if (!(e instanceof CalcError) && !(e instanceof Error)) throw e;
      invalide = true;
    }
  }
  return (
    <div className="k-cible">
      <label className="champ-decimal">
        {t('parametres.chiffrage.cible')}
        <input value={texte} dir="ltr" inputMode="decimal" disabled={desactive} onChange={(e) => setTexte(e.target.value)} />
      </label>
      <p className="aide">{t('parametres.chiffrage.cibleAide')}</p>
      {invalide && <small className="erreur">{t('parametres.chiffrage.kInvalide')}</small>}
      {benefice !== null && (
        <p>
          {t('parametres.chiffrage.beneficeNecessaire', { benefice: formaterDecimal(benefice, i18n.language, 2) })}{' '}
          <button type="button" disabled={desactive || benefice === k.benefice} onClick={() => ajuster(benefice!)}>
            {t('parametres.chiffrage.ajusterBenefice')}
          </button>
        </p>
      )}
    </div>
  );
}
