// A percentage of the statements' settings: written when it loses the focus
// or on Enter, if changed; the engine refuses what it cannot read.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { texteDErreur } from '../i18n/formuler';

export function ChampPourcent(p: {
  id: string;
  libelle: string;
  unite: string;
  aide: string;
  valeur: string;
  desactive: string | null;
  enregistrer: (valeur: string) => void;
}) {
  const { t } = useTranslation();
  const [texte, setTexte] = useState(p.valeur);
  const [erreur, setErreur] = useState<string | null>(null);
  useEffect(() => setTexte(p.valeur), [p.valeur]);
  const ecrire = () => {
    if (texte === p.valeur) return;
    try {
      p.enregistrer(texte);
      setErreur(null);
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  return (
    <div className="champ-pourcent" data-infobulle={p.desactive ?? p.aide}>
      <label htmlFor={p.id}>{p.libelle}</label>
      <span className="saisie-pourcent">
        <input
          id={p.id}
          dir="ltr"
          inputMode="decimal"
          value={texte}
          disabled={p.desactive !== null}
          aria-invalid={erreur !== null}
          aria-describedby={`${p.id}-unite`}
          onChange={(e) => setTexte(e.target.value)}
          onBlur={ecrire}
          onKeyDown={(e) => e.key === 'Enter' && ecrire()}
        />
        <small id={`${p.id}-unite`}>{p.unite}</small>
      </span>
      {erreur && (
        <small className="erreur" role="alert">
          {erreur}
        </small>
      )}
    </div>
  );
}
