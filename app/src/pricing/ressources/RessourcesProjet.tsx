// The affaire's "Ressources du projet" tab: its library, the freeze, what its
// compositions need and lack, and the project's own prices; the completion
// dialog proposes the missing ones.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { nombreSaisi } from '../../engine/core';
import { CalcError } from '../../engine/erreurs';
import { appliquerRessources, vueBibliotheques, vueRessourcesProjet, type LigneRessourceProjet } from '../../engine/pricing';
import { useMagasins } from '../../engine/use-magasin';
import { dateMoyenne, formaterArgent, formaterPourcentage, texteAEditer } from '../../format';
import { sansAccentsMinuscules } from '../../grille/recherche';
import { DialogueCompletion } from './DialogueCompletion';
import './ressources.css';

type Filtre = 'besoins' | 'sansPrix' | 'propres' | 'tout';

function PrixProjet({
  ligne,
  lectureSeule,
  enregistrer,
}: {
  ligne: LigneRessourceProjet;
  lectureSeule: boolean;
  enregistrer: (v: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const initial = ligne.surcharge ? texteAEditer(ligne.surcharge, i18n.language) : '';
  const [texte, setTexte] = useState(initial);
  const [vu, setVu] = useState(initial);
  const [invalide, setInvalide] = useState(false);
  if (vu !== initial) {
    setVu(initial);
    setTexte(initial);
  }
  const valider = () => {
    try {
      const v = nombreSaisi(moteur, texte) ?? '';
      setInvalide(false);
      if (v !== (ligne.surcharge ?? '')) enregistrer(v);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setInvalide(true);
    }
  };
  return (
    <input
      className={`prix-projet${invalide ? ' invalide' : ''}`}
      aria-label={t('ressources.projetOnglet.colonnes.projet')}
      data-infobulle={t('ressources.projetOnglet.projetAide')}
      dir="ltr"
      inputMode="decimal"
      disabled={lectureSeule}
      placeholder={ligne.prixBibliotheque ? texteAEditer(ligne.prixBibliotheque, i18n.language) : ''}
      value={texte}
      onChange={(e) => setTexte(e.target.value)}
      onBlur={valider}
      onKeyDown={(e) => e.key === 'Enter' && valider()}
    />
  );
}

export function RessourcesProjet({ affaireId, allerPrix }: { affaireId: string; allerPrix: () => void }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const vue = useMagasins(espace, ['ressources', 'prix', 'metre', 'affaires'], (e) => vueRessourcesProjet(e, affaireId));
  const bibliotheques = useMagasins(espace, ['ressources', 'affaires'], vueBibliotheques);
  const [filtre, setFiltre] = useState<Filtre>('besoins');
  const [recherche, setRecherche] = useState('');
  const [completion, setCompletion] = useState(false);
  const lectureSeule = !vue.modifiable;
  const langue = i18n.language;
  const argent = (v: string) => formaterArgent(v, vue.devise, langue);

  const lignes = useMemo(() => {
    const cle = sansAccentsMinuscules(recherche.trim());
    return vue.lignes.filter((l) => {
      const garde =
        filtre === 'tout' ||
        (filtre === 'besoins' && (l.utilisee || l.surcharge !== null)) ||
        (filtre === 'sansPrix' && l.utilisee && l.surcharge === null && l.prixBibliotheque === null) ||
        (filtre === 'propres' && l.surcharge !== null);
      return garde && (cle === '' || sansAccentsMinuscules(`${l.code} ${l.designation}`).includes(cle));
    });
  }, [vue.lignes, filtre, recherche]);

  const origine = (l: LigneRessourceProjet) => {
    if (l.surcharge !== null) return t('ressources.projetOnglet.origines.propre');
    if (l.prixBibliotheque !== null) {
      const source = t(`ressources.historique.sources.${l.source || 'saisie'}`);
      return l.majLe ? `${source} · ${dateMoyenne(l.majLe, langue)}` : source;
    }
    return t(l.utilisee ? 'ressources.projetOnglet.origines.sansPrixUtilisee' : 'ressources.projetOnglet.origines.sansPrix');
  };
  const gel = vue.gel;
  const avecBib = vue.bibliotheque !== null;
  return (
    <div className="ressources-projet">
      <div className="barre-catalogue">
        <label data-infobulle={t('ressources.projetOnglet.bibliothequeAide')}>
          {t('ressources.projetOnglet.bibliotheque')}{' '}
          <select
            value={vue.bibliotheque?.id ?? ''}
            disabled={lectureSeule}
            onChange={(e) =>
              appliquerRessources(espace, {
                operation: 'attribuerBibliotheque',
                arguments: { affaire: affaireId, bibliotheque: e.target.value || null },
              })
            }
          >
            <option value="">{t('ressources.projetOnglet.aucune')}</option>
            {bibliotheques.map((b) => (
              <option key={b.id} value={b.id}>
                {[
                  b.nom || t('ressources.bibliotheques.sansNom'),
                  b.zone,
                  b.devise,
                  t(`ressources.bibliotheques.types.${b.type}`),
                  `${b.renseignes}/${b.total}`,
                ]
                  .filter(Boolean)
                  .join(' · ')}
              </option>
            ))}
          </select>
        </label>
        <span className="aide">
          {gel
            ? gel.bibliotheque
              ? t('ressources.projetOnglet.figes', {
                  date: dateMoyenne(gel.date, langue),
                  bibliotheque: gel.bibliotheque.nom,
                  periode: gel.bibliotheque.periode,
                })
              : t('ressources.projetOnglet.figesSans', { date: dateMoyenne(gel.date, langue) })
            : t('ressources.projetOnglet.suivent')}
        </span>
      </div>
      <div className="resume-projet">
        {avecBib && <span>{t('ressources.projetOnglet.resumeBibliotheque', { renseignes: vue.renseignes, total: vue.total })}</span>}
        <span className={vue.manquants > 0 ? 'manquants' : ''}>
          {t('ressources.projetOnglet.utilisees', { count: vue.utilisees, manquants: vue.manquants })}
        </span>
        {vue.manquants > 0 && !lectureSeule && (
          <button type="button" className="bouton-principal" onClick={() => setCompletion(true)}>
            {t('ressources.projetOnglet.completer', { count: vue.manquants })}
          </button>
        )}
      </div>
      <div className="barre-catalogue">
        <div role="group" className="filtre-natures">
          {(['besoins', 'sansPrix', 'propres', 'tout'] as const).map((f) => (
            <button key={f} type="button" aria-pressed={filtre === f} onClick={() => setFiltre(f)}>
              {t(`ressources.projetOnglet.filtres.${f}`)}
            </button>
          ))}
        </div>
        <input
          type="search"
          placeholder={t('ressources.projetOnglet.recherche')}
          aria-label={t('ressources.projetOnglet.recherche')}
          value={recherche}
          onChange={(e) => setRecherche(e.target.value)}
        />
        <span className="compte-catalogue">{t('ressources.projetOnglet.propres', { count: vue.propres })}</span>
      </div>
      {vue.lignes.length === 0 ? (
        <p className="indication">{t('ressources.projetOnglet.videCatalogue')}</p>
      ) : filtre === 'besoins' && lignes.length === 0 && recherche.trim() === '' ? (
        <div className="etat-vide">
          <h2>{t('ressources.projetOnglet.videBesoins')}</h2>
          <p>{t('ressources.projetOnglet.videBesoinsTexte')}</p>
          <button type="button" onClick={allerPrix}>
            {t('ressources.projetOnglet.allerPrix')}
          </button>
        </div>
      ) : (
        <div className="table-projet-defilement">
          <table className="table-simulation table-projet">
            <thead>
              <tr>
                <th>{t('ressources.projetOnglet.colonnes.code')}</th>
                <th>{t('ressources.projetOnglet.colonnes.designation')}</th>
                <th>{t('ressources.projetOnglet.colonnes.unite')}</th>
                {avecBib && <th className="numerique">{t('ressources.projetOnglet.colonnes.bibliotheque')}</th>}
                <th className="numerique">{t('ressources.projetOnglet.colonnes.projet')}</th>
                {avecBib && <th className="numerique">{t('ressources.projetOnglet.colonnes.ecart')}</th>}
                <th>{t('ressources.projetOnglet.colonnes.origine')}</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.id} data-id={l.id} className={l.surcharge !== null ? 'surchargee' : ''}>
                  <td dir="ltr">{l.code}</td>
                  <td dir="auto">{l.designation}</td>
                  <td dir="ltr">{l.unite}</td>
                  {avecBib && <td className="numerique">{l.prixBibliotheque !== null ? argent(l.prixBibliotheque) : '—'}</td>}
                  <td className="numerique">
                    <PrixProjet
                      ligne={l}
                      lectureSeule={lectureSeule}
                      enregistrer={(valeur) =>
                        appliquerRessources(espace, {
                          operation: 'fixerSurcharge',
                          arguments: { affaire: affaireId, ressource: l.id, valeur },
                        })
                      }
                    />
                  </td>
                  {avecBib && (
                    <td className="numerique">
                      {l.ecart !== null ? (
                        <span className={l.ecart.startsWith('-') ? 'baisse' : l.ecart === '0' ? '' : 'hausse'} dir="ltr">
                          {(l.ecart.startsWith('-') || l.ecart === '0' ? '' : '+') + formaterPourcentage(l.ecart, langue, 1)}
                        </span>
                      ) : l.surcharge !== null ? (
                        <span className="indication" data-infobulle={t('ressources.projetOnglet.ecartSans')}>
                          —
                        </span>
                      ) : null}
                    </td>
                  )}
                  <td>{origine(l)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {completion && <DialogueCompletion affaireId={affaireId} vue={vue} fermer={() => setCompletion(false)} />}
    </div>
  );
}
