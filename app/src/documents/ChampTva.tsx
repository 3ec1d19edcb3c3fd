// The affaire's VAT rate: empty follows the company rate; a typed number
// (decimal comma allowed) becomes the affaire's override in its pricing record.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { nombreSaisi } from '../engine/core';
import { CalcError } from '../engine/erreurs';
import type { VueDqeEcran } from '../engine/pricing';
import { texteAEditer } from '../format';
import { useApplication } from '../cadre/contexte';

export function ChampTva({ vue, enregistrer }: { vue: VueDqeEcran; enregistrer: (valeur: string | null) => void }) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  // The frozen rate when frozen, else the affaire's own; empty when it follows the company.
  const valeur = vue.gele ? vue.tauxTva : (vue.tvaPropre ?? '');
  const [texte, setTexte] = useState(texteAEditer(valeur, i18n.language));
  const [erreur, setErreur] = useState(false);
  useEffect(() => setTexte(texteAEditer(valeur, i18n.language)), [valeur, i18n.language]);
  const desactive = vue.verrouille || vue.gele;

  const valider = () => {
    let lu: string | null;
    try {
      lu = nombreSaisi(moteur, texte);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setErreur(true);
      return;
    }
    if (lu !== null && lu.startsWith('-')) {
      setErreur(true);
      return;
    }
    if ((lu ?? '') !== (vue.tvaPropre ?? '')) enregistrer(lu);
  };

  return (
    <div className="champ-tva">
      <label
        data-infobulle={t('dqe.tauxTvaAide')}
        data-infobulle-detail={desactive ? t(vue.gele ? 'dqe.gele' : 'dqe.verrouille') : undefined}
      >
        <span className="etiquette-total">{t('dqe.tauxTva')}</span>
        <span className="saisie-suffixe">
          <input
            value={texte}
            placeholder={texteAEditer(vue.tvaEntreprise, i18n.language)}
            disabled={desactive}
            inputMode="decimal"
            dir="ltr"
            aria-invalid={erreur}
            onChange={(e) => {
              setTexte(e.target.value);
              setErreur(false);
            }}
            onBlur={valider}
            onKeyDown={(e) => e.key === 'Enter' && valider()}
          />
          <span className="suffixe">%</span>
        </span>
      </label>
      {erreur && <small className="erreur">{t('dqe.nombrePositif')}</small>}
      {!erreur && !vue.gele && vue.tvaPropre === null && <small className="indice">{t('dqe.parDefaut')}</small>}
      {vue.tvaPropre !== null && !desactive && (
        <button type="button" className="bouton-lien" onClick={() => enregistrer(null)}>
          {t('dqe.revenir', { taux: texteAEditer(vue.tvaEntreprise, i18n.language) })}
        </button>
      )}
    </div>
  );
}
