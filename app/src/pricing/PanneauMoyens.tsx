// "Frais de chantier détaillés": the site's means as lines (supervision,
// set-up, guarding, shared plant, other), each an amount × number × duration;
// their total over the affaire's dry cost gives the site-overhead rate of K.
// The engine computes every amount, the total and the rate.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import { nombreSaisi } from '../engine/core';
import { CalcError } from '../engine/erreurs';
import { totalMoyens, type CategorieMoyen, type LigneMoyen, type ModeMoyen } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { formaterArgent, formaterDecimal, texteAEditer } from '../format';
import type { EditeurPrix } from './useEditeurPrix';

const CATEGORIES: CategorieMoyen[] = ['encadrement', 'installation', 'gardiennage', 'materiel', 'autre'];
const MODES: ModeMoyen[] = ['forfait', 'mois', 'jour'];
const HABITUELS: [CategorieMoyen, ModeMoyen][] = [
  ['encadrement', 'mois'],
  ['installation', 'forfait'],
  ['gardiennage', 'mois'],
  ['materiel', 'mois'],
];

const nouvelle = (categorie: CategorieMoyen, mode: ModeMoyen): LigneMoyen => ({
  id: crypto.randomUUID(),
  categorie,
  designation: '',
  mode,
  montant: '',
  duree: '',
  nombre: '',
});

/** A decimal of a line, read by the engine's typed-number reader; an unreadable text is not stored. */
function ChampNombre({
  libelle,
  valeur,
  indice,
  desactive,
  enregistrer,
}: {
  libelle: string;
  valeur: string;
  indice?: string;
  desactive: boolean;
  enregistrer: (v: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const [texte, setTexte] = useState(texteAEditer(valeur, i18n.language));
  const [invalide, setInvalide] = useState(false);
  useEffect(() => setTexte(texteAEditer(valeur, i18n.language)), [valeur, i18n.language]);
  const valider = () => {
    try {
      const v = nombreSaisi(moteur, texte) ?? '';
      setInvalide(false);
      if (v !== valeur) enregistrer(v);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setInvalide(true);
    }
  };
  return (
    <span className="champ-moyen">
      <input
        value={texte}
        dir="ltr"
        inputMode="decimal"
        aria-label={libelle}
        placeholder={indice}
        disabled={desactive}
        aria-invalid={invalide}
        onChange={(e) => {
          setTexte(e.target.value);
          setInvalide(false);
        }}
        onBlur={valider}
        onKeyDown={(e) => e.key === 'Enter' && valider()}
      />
      {invalide && <small className="erreur">{t('prix.nombreInvalide')}</small>}
    </span>
  );
}

export function PanneauMoyens({ editeur }: { editeur: EditeurPrix }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const m = useMagasins(espace, ['prix', 'metre', 'ressources', 'parametres', 'affaires'], (e) => totalMoyens(e, editeur.affaireId));
  const desactive = editeur.lectureSeule;
  const devise = editeur.vue.devise;
  const lignes = m.lignes.map((l) => l.ligne);
  const fixer = (nouvelles: LigneMoyen[]) => editeur.appliquer({ operation: 'fixerMoyens', arguments: { lignes: nouvelles } });
  const changer = (i: number, champs: Partial<LigneMoyen>) => fixer(lignes.map((l, j) => (j === i ? { ...l, ...champs } : l)));
  const libelle = (champ: string) => t(`prix.moyens.colonnes.${champ}`);
  return (
    <section className="moyens-chantier">
      <h3>{t('prix.moyens.titre')}</h3>
      <p className="aide">{t('prix.moyens.aide')}</p>
      {lignes.length > 0 && (
        <table className="table-moyens">
          <thead>
            <tr>
              {['categorie', 'designation', 'mode', 'montant', 'nombre', 'duree', 'total'].map((c) => (
                <th key={c}>{libelle(c)}</th>
              ))}
              <th aria-label={t('prix.moyens.supprimer')} />
            </tr>
          </thead>
          <tbody>
            {m.lignes.map(({ ligne: l, montant, erreur }, i) => (
              <tr key={l.id}>
                <td>
                  <select
                    value={l.categorie}
                    disabled={desactive}
                    aria-label={libelle('categorie')}
                    onChange={(e) => changer(i, { categorie: e.target.value as CategorieMoyen })}
                  >
                    {CATEGORIES.map((c) => (
                      <option key={c} value={c}>
                        {t(`prix.moyens.categories.${c}`)}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  <input
                    defaultValue={l.designation}
                    dir="auto"
                    disabled={desactive}
                    aria-label={libelle('designation')}
                    placeholder={t(`prix.moyens.exemples.${l.categorie}`)}
                    onBlur={(e) => e.target.value.trim() !== l.designation && changer(i, { designation: e.target.value.trim() })}
                  />
                </td>
                <td>
                  <select
                    value={l.mode}
                    disabled={desactive}
                    aria-label={libelle('mode')}
                    onChange={(e) => changer(i, { mode: e.target.value as ModeMoyen })}
                  >
                    {MODES.map((x) => (
                      <option key={x} value={x}>
                        {t(`prix.moyens.modes.${x}`)}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  <ChampNombre
                    libelle={libelle('montant')}
                    valeur={l.montant}
                    desactive={desactive}
                    enregistrer={(v) => changer(i, { montant: v })}
                  />
                </td>
                <td>
                  <ChampNombre
                    libelle={libelle('nombre')}
                    valeur={l.nombre}
                    indice="1"
                    desactive={desactive}
                    enregistrer={(v) => changer(i, { nombre: v })}
                  />
                </td>
                <td>
                  <ChampNombre
                    libelle={libelle('duree')}
                    valeur={l.duree}
                    desactive={desactive || l.mode === 'forfait'}
                    enregistrer={(v) => changer(i, { duree: v })}
                  />
                </td>
                <td className="montant-moyen" data-infobulle={erreur ?? undefined}>
                  {montant !== null ? (
                    <span dir="ltr">{formaterArgent(montant, devise, i18n.language)}</span>
                  ) : (
                    <span className="avertissement">{t('prix.moyens.nonComptee')}</span>
                  )}
                </td>
                <td>
                  {!desactive && (
                    <button type="button" className="bouton-lien" onClick={() => fixer(lignes.filter((_, j) => j !== i))}>
                      {t('prix.moyens.supprimer')}
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {!desactive && (
        <div className="boutons">
          {lignes.length === 0 && (
            <button type="button" onClick={() => fixer(HABITUELS.map(([c, mode]) => nouvelle(c, mode)))}>
              {t('prix.moyens.depart')}
            </button>
          )}
          <button type="button" onClick={() => fixer([...lignes, nouvelle('autre', 'forfait')])}>
            {t('prix.moyens.ajouter')}
          </button>
        </div>
      )}
      <p data-testid="total-moyens">
        {t('prix.moyens.total', { total: formaterArgent(m.total, devise, i18n.language) })}
        {m.lignesEnErreur > 0 && <> · {t('prix.moyens.nonComptees', { count: m.lignesEnErreur })}</>}
      </p>
      {m.postesSansDebourse > 0 && <p className="aide">{t('prix.moyens.postesSans', { count: m.postesSansDebourse })}</p>}
      {m.pourcent === null ? (
        <p className="aide">{t('prix.moyens.inconnu')}</p>
      ) : (
        <p>
          {t('prix.moyens.taux', { taux: `${formaterDecimal(m.pourcent, i18n.language, 2)} %` })}{' '}
          {!desactive && (
            <button
              type="button"
              disabled={m.fraisChantierPropre === m.pourcent}
              onClick={() => editeur.appliquer({ operation: 'fixerK', arguments: { champ: 'fraisChantier', valeur: m.pourcent } })}
            >
              {t('prix.moyens.appliquer')}
            </button>
          )}
        </p>
      )}
      <p className="aide">{t('prix.moyens.note')}</p>
    </section>
  );
}
