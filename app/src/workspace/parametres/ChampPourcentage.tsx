// A decimal setting typed with a comma or a point; read by the engine's
// typed-number rules and stored in canonical form.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CalcError } from '../../engine/erreurs';
import { useApplication } from '../contexte';
import { nombreSaisi } from '../../engine/core';

export function ChampPourcentage(props: {
  libelle: string;
  valeur: string;
  defaut?: string;
  negatifPermis?: boolean;
  suffixe?: string;
  desactive: boolean;
  enregistrer: (v: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const [texte, setTexte] = useState(props.valeur.replace('.', ','));
  const [erreur, setErreur] = useState<string | null>(null);
  useEffect(() => setTexte(props.valeur.replace('.', ',')), [props.valeur]);

  const valider = () => {
    let lu: string | null;
    try {
      lu = nombreSaisi(moteur, texte);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setErreur(props.negatifPermis ? t('parametres.nombreInvalide') : t('parametres.nombrePositif'));
      return;
    }
    if (lu !== null && lu.startsWith('-') && !props.negatifPermis) {
      setErreur(t('parametres.nombrePositif'));
      return;
    }
    const canonique = lu ?? '';
    if (canonique !== props.valeur) props.enregistrer(canonique);
  };
  const defautAffiche = props.defaut && new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 2 }).format(Number(props.defaut));
  return (
    <label className="champ-decimal">
      {props.libelle}
      <span className="saisie-suffixe">
        <input
          value={texte}
          disabled={props.desactive}
          inputMode="decimal"
          dir="ltr"
          onChange={(e) => {
            setTexte(e.target.value);
            setErreur(null);
          }}
          onBlur={valider}
          onKeyDown={(e) => e.key === 'Enter' && valider()}
          aria-invalid={!!erreur}
        />
        <span className="suffixe">{props.suffixe ?? '%'}</span>
      </span>
      {erreur && <small className="erreur">{erreur}</small>}
      {props.defaut !== undefined && props.valeur !== props.defaut && !props.desactive && (
        <button type="button" className="bouton-lien" onClick={() => props.enregistrer(props.defaut!)}>
          {t('parametres.valeurDefaut', { valeur: `${defautAffiche} %` })}
        </button>
      )}
    </label>
  );
}
