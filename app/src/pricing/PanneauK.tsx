// The affaire's K panel: the five fields, each following the company or
// overridden for this affaire, and the K they make. Frozen affaires show the
// values of the bid.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import { nombreSaisi } from '../engine/core';
import { CalcError } from '../engine/erreurs';
import { panneauK, type ChampK, type PourcentsK } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { formaterDecimal, texteAEditer } from '../format';
import { AffichageK } from './AffichageK';
import { KCible } from './KCible';
import { PanneauMoyens } from './PanneauMoyens';
import type { EditeurPrix } from './useEditeurPrix';

function ChampDuK({
  champ,
  propre,
  entreprise,
  effectif,
  desactive,
  fixer,
}: {
  champ: ChampK;
  propre: string | null;
  entreprise: string;
  effectif: string;
  desactive: boolean;
  fixer: (valeur: string | null) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const l = i18n.language;
  const [texte, setTexte] = useState(texteAEditer(propre ?? '', l));
  const [erreur, setErreur] = useState<string | null>(null);
  useEffect(() => setTexte(texteAEditer(propre ?? '', l)), [propre, l]);
  const negatifPermis = champ === 'benefice';
  const valider = () => {
    let lu: string | null;
    try {
      lu = nombreSaisi(moteur, texte);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setErreur(t('parametres.nombreInvalide'));
      return;
    }
    if (lu !== null && lu.startsWith('-') && !negatifPermis) {
      setErreur(t('parametres.nombrePositif'));
      return;
    }
    if ((lu ?? null) !== propre) fixer(lu);
  };
  const id = `champ-k-${champ}`;
  return (
    <div className="champ-k" data-champ={champ}>
      <label htmlFor={id} data-infobulle={t(`parametres.k.aides.${champ}`)}>
        {t(`parametres.k.champs.${champ}`)}{' '}
        <small>{t(champ === 'fraisChantier' ? 'parametres.k.bases.debourse' : 'parametres.k.bases.vente')}</small>
      </label>
      <span className="saisie-suffixe">
        <input
          id={id}
          value={texte}
          disabled={desactive}
          placeholder={texteAEditer(desactive ? effectif : entreprise, l)}
          inputMode="decimal"
          dir="ltr"
          aria-invalid={!!erreur}
          onChange={(e) => {
            setTexte(e.target.value);
            setErreur(null);
          }}
          onBlur={valider}
          onKeyDown={(e) => e.key === 'Enter' && valider()}
        />
        <span className="suffixe">%</span>
      </span>
      {erreur && <small className="erreur">{erreur}</small>}
      {!desactive &&
        (propre === null ? (
          <small className="indication">
            {t('prix.k.parDefaut')} · {t('prix.k.suit')}
          </small>
        ) : (
          <small>
            {t('prix.k.entreprise', { valeur: `${formaterDecimal(entreprise || '0', l, 2)} %` })}{' '}
            <button type="button" className="bouton-lien" onClick={() => fixer(null)}>
              {t('prix.k.revenir')}
            </button>
          </small>
        ))}
    </div>
  );
}

export function PanneauK({ editeur, fermer }: { editeur: EditeurPrix; fermer: () => void }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const p = useMagasins(espace, ['prix', 'parametres'], (e) => panneauK(e, editeur.affaireId));
  const dialogue = useRef<HTMLDivElement>(null);
  useEffect(() => dialogue.current?.focus(), []);
  const desactive = editeur.lectureSeule;
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        ref={dialogue}
        className="dialogue panneau-k"
        role="dialog"
        aria-modal="true"
        aria-label={t('prix.k.titre')}
        tabIndex={-1}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>
          {t('prix.k.titre')} {p.ecarts > 0 && <span className="badge">{t('prix.k.ecarts', { count: p.ecarts })}</span>}
        </h2>
        {p.gele && <p className="bandeau-lecture">{t('prix.k.fige')}</p>}
        {!p.gele && editeur.raisonLecture && <p className="bandeau-lecture">{t(`prix.raisons.${editeur.raisonLecture}`)}</p>}
        <div className="champs-k">
          {p.champs.map((c) => (
            <ChampDuK
              key={c.champ}
              champ={c.champ}
              propre={c.propre}
              entreprise={c.entreprise}
              effectif={c.effectif}
              desactive={desactive}
              fixer={(valeur) => editeur.appliquer({ operation: 'fixerK', arguments: { champ: c.champ, valeur } })}
            />
          ))}
        </div>
        <AffichageK calcul={p.calcul} impossible={t('prix.impossible')} />
        {!desactive && (
          <KCible
            k={Object.fromEntries(p.champs.map((c) => [c.champ, c.effectif])) as PourcentsK}
            desactive={desactive}
            ajuster={(benefice) => editeur.appliquer({ operation: 'fixerK', arguments: { champ: 'benefice', valeur: benefice } })}
          />
        )}
        {!p.gele && <PanneauMoyens editeur={editeur} />}
        <div className="boutons">
          <button type="button" className="bouton-principal" onClick={fermer}>
            {t('prix.k.fermer')}
          </button>
        </div>
      </div>
    </div>
  );
}
