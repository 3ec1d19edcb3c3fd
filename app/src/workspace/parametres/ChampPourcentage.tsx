// A decimal setting typed with a comma or a point; read by the engine's
// typed-number rules and stored in canonical form.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CalcError } from '../../engine/erreurs';
import { formaterPourcentage, texteAEditer } from '../../format';
import { useApplication } from '../../cadre/contexte';
import { nombreSaisi } from '../../engine/core';

export function ChampPourcentage(props: {
  libelle: string;
  /** What the value is a share of ("en % du prix de vente"), and the field's tooltip. */
  base?: string;
  aide?: string;
  valeur: string;
  defaut?: string;
  negatifPermis?: boolean;
  suffixe?: string;
  desactive: boolean;
  enregistrer: (v: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const [texte, setTexte] = useState(texteAEditer(props.valeur, i18n.language));
  const [erreur, setErreur] = useState<string | null>(null);
  useEffect(() => setTexte(texteAEditer(props.valeur, i18n.language)), [props.valeur, i18n.language]);

  // A value that cannot be stored goes back to the stored one; the message says why.
  const refuser = (message: string) => {
    setErreur(message);
    setTexte(texteAEditer(props.valeur, i18n.language));
  };
  const valider = () => {
    let lu: string | null;
    try {
      lu = nombreSaisi(moteur, texte);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      refuser(props.negatifPermis ? t('parametres.nombreInvalide') : t('parametres.nombrePositif'));
      return;
    }
    if (lu !== null && lu.startsWith('-') && !props.negatifPermis) {
      refuser(t('parametres.nombrePositif'));
      return;
    }
    const canonique = lu ?? '';
    if (canonique !== props.valeur) props.enregistrer(canonique);
  };
  return (
    <label className="champ-decimal" data-infobulle={props.aide}>
      {props.libelle}
      {props.base && <small className="base-champ">{props.base}</small>}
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
          {t('parametres.valeurDefaut', { valeur: formaterPourcentage(props.defaut!, i18n.language) })}
        </button>
      )}
    </label>
  );
}
