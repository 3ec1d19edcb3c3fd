// The detail of the selected poste: its price computed step by step, its
// composition (a copy of its ouvrage once edited), or the ouvrages close to
// its designation when it has none.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import { useConfirmation } from '../cadre/Confirmation';
import { useMagasin, useMagasins } from '../engine/use-magasin';
import {
  appliquerRessources,
  detailPoste,
  listeRessources,
  suggestionsOuvrages,
  type DetailPoste,
  type LigneComposition,
} from '../engine/pricing';
import { formaterArgent, formaterDecimal } from '../format';
import { origineEnMots, type Poste } from './colonnesPrix';
import { GrilleComposition, useGrilleComposition } from './GrilleComposition';
import { EditeurOuvrage } from './EditeurOuvrage';
import type { EditeurPrix } from './useEditeurPrix';

function CalculPrix({ poste, detail, devise }: { poste: Poste; detail: DetailPoste; devise: string }) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const c = poste.calcul;
  if (c.kImpossible) return <p className="erreur-k">{t('prix.impossible')}</p>;
  if (!c.prix || c.debourse === null)
    return (
      <p className="indication">
        {poste.source === 'ouvrage' && poste.etatLien === 'sans_ouvrage' ? t('prix.detail.choisirOuvrage') : t('prix.detail.sansDebourse')}
      </p>
    );
  const p = c.prix;
  const [fc, fg, fa, a, b] = (['fraisChantier', 'fraisGeneraux', 'fraisAdministratifs', 'aleas', 'benefice'] as const).map((ch) =>
    formaterDecimal(c.k.pourcents[ch] || '0', langue, 4),
  );
  const arrondi = p.pu !== p.puExact;
  const pct = (x: string) => `${x}\u00a0%`;
  return (
    <dl className="calcul-prix">
      <div className="formule-prix" dir="ltr">
        {formaterArgent(c.debourse, devise, langue)} × {formaterDecimal(p.numerateur, langue, 6)} /{' '}
        {formaterDecimal(p.denominateur, langue, 6)} = {formaterArgent(p.puExact, devise, langue)}
        {arrondi && (
          <>
            {' '}
            → <strong>{formaterArgent(p.pu, devise, langue)}</strong>
          </>
        )}
      </div>
      <dt>{t('prix.colonnes.debourse')}</dt>
      <dd>
        {formaterArgent(c.debourse, devise, langue)} ({t(`prix.sources.${poste.source}`)})
      </dd>
      <dt>{t('prix.detail.numerateur')}</dt>
      <dd>
        <span dir="ltr">1 + {pct(fc)}</span>
      </dd>
      <dt>{t('prix.detail.denominateur')}</dt>
      <dd>
        <span dir="ltr">
          1 − ({fg} + {fa} + {a} + <span className={c.beneficeNegatif ? 'negatif' : undefined}>{b}</span>) %
        </span>
      </dd>
      <dt>{t('prix.detail.benefice')}</dt>
      <dd>
        <span className={c.beneficeNegatif ? 'negatif' : undefined} dir="ltr">
          {pct(b)}
        </span>{' '}
        ({origineEnMots({ t, langue }, c.k.origineBenefice, poste.lotSourceCode)})
      </dd>
      {arrondi && (
        <>
          <dt>{t('prix.detail.arrondi')}</dt>
          <dd>
            {t(detail.arrondi.sens === 'superieur' ? 'prix.detail.arrondiSuperieur' : 'prix.detail.arrondiProche', {
              pas: detail.arrondi.pas,
            })}
          </dd>
        </>
      )}
      {c.beneficeNegatif && <p className="negatif">{t('prix.benefice.negatif')}</p>}
    </dl>
  );
}

function Suggestions({ editeur, poste }: { editeur: EditeurPrix; poste: Poste }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const proches = useMagasin(espace, 'ressources', (e) => suggestionsOuvrages(e, poste.designation, poste.unite));
  const lier = (ouvrage: string) => editeur.appliquer({ operation: 'lierOuvrage', arguments: { poste: poste.id, ouvrage } });
  const creerVide = () => {
    const r = appliquerRessources(espace, {
      operation: 'creerOuvrage',
      arguments: { champs: { designation: poste.designation, unite: poste.unite } },
    });
    if (r.applique && r.id) lier(r.id);
  };
  return (
    <div className="suggestions-ouvrages">
      <h4>{t('prix.suggestions.titre')}</h4>
      {proches.length === 0 ? (
        <p className="indication">{t('prix.suggestions.aucune')}</p>
      ) : (
        <ul>
          {proches.map((o) => (
            <li key={o.id}>
              <button type="button" className="bouton-lien" onClick={() => lier(o.id)}>
                <span dir="auto">{o.designation || o.code}</span>
              </button>{' '}
              <span className="detail-option" dir="ltr">
                {o.code} · {o.unite} · {Math.round(o.score * 100)} %
              </span>
            </li>
          ))}
        </ul>
      )}
      <button type="button" onClick={creerVide}>
        {t('prix.suggestions.creerVide')}
      </button>
      <p className="aide">{t('prix.suggestions.aide')}</p>
    </div>
  );
}

function Composition({ editeur, poste, detail }: { editeur: EditeurPrix; poste: Poste; detail: DetailPoste }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const confirmer = useConfirmation();
  const ressources = useMagasin(espace, 'ressources', (e) => listeRessources(e));
  const [comparer, setComparer] = useState(false);
  const nomRessource = (id: string) => {
    const r = ressources.find((x) => x.id === id);
    return r ? r.designation || r.code : id;
  };
  const [ouvrir, setOuvrir] = useState(false);
  const [nouvelle, setNouvelle] = useState<number | null>(null);
  const { lectureSeule, vue } = editeur;
  const composer = (action: 'ajouter' | 'modifier' | 'supprimer', ligne?: string, champs?: Record<string, string>) =>
    editeur.appliquer({ operation: 'modifierComposition', arguments: { poste: poste.id, action, ligne, champs } });
  const etat = useGrilleComposition({
    lignes: detail.composition,
    ressources,
    devise: vue.devise,
    lectureSeule,
    modifier: (ligne, champs) => composer('modifier', ligne, champs),
  });
  const selection = etat.grille.selection;
  const copie = detail.tarification.composition !== null;
  const supprime = detail.etatLien === 'ouvrage_supprime' || (!detail.ouvrage && !copie);

  // A line just added gets its resource cell selected once it shows.
  const { setSelection, focaliserGrille } = etat.grille;
  useEffect(() => {
    if (nouvelle === null || detail.composition.length <= nouvelle) return;
    const l = detail.composition[detail.composition.length - 1];
    setSelection({ rowId: l.ligne.id, col: 'ressource' });
    focaliserGrille();
    setNouvelle(null);
  }, [nouvelle, detail.composition, setSelection, focaliserGrille]);

  const lien = detail.etatLien;
  const cote = (l: LigneComposition | null) =>
    l
      ? `${formaterDecimal(l.quantite || '0', i18n.language, 6)}${l.perte ? ` (+${formaterDecimal(l.perte, i18n.language, 4)} %)` : ''}`
      : '';
  return (
    <section className="composition-poste">
      <h3>
        {t('prix.detail.composition')}{' '}
        {lien !== 'sans_ouvrage' && (
          <span
            className={`badge badge-${lien}`}
            data-infobulle={t(`prix.liens.${lien === 'ouvrage_supprime' ? 'ouvrage_supprime' : `${lien}Titre`}`)}
            data-infobulle-detail={t(`prix.liens.${lien}Detail`)}
          >
            {t(`prix.liens.${lien}`)}
          </span>
        )}
        {detail.ouvrage && (
          <button type="button" className="bouton-lien" onClick={() => setOuvrir(true)}>
            {t('prix.detail.ouvrirOuvrage')}
          </button>
        )}
      </h3>
      {detail.majoration !== null && (
        <p className="aide">{t('prix.detail.majoration', { taux: formaterDecimal(detail.majoration, i18n.language, 2) })}</p>
      )}
      {!lectureSeule && detail.nouvelleVersion && (
        <div className="boite-version" role="status">
          <strong>{t('prix.version.titre')}</strong>
          <div className="boutons">
            <button type="button" aria-pressed={comparer} onClick={() => setComparer((c) => !c)}>
              {t('prix.version.comparer')}
            </button>
            <button type="button" onClick={() => editeur.appliquer({ operation: 'reprendreOuvrage', arguments: { poste: poste.id } })}>
              {t('prix.version.reprendre')}
            </button>
            <button type="button" onClick={() => editeur.appliquer({ operation: 'garderVersion', arguments: { poste: poste.id } })}>
              {t('prix.version.garder')}
            </button>
          </div>
          <p className="aide">{t('prix.version.aide')}</p>
          {comparer && (
            <ul className="differences">
              {detail.comparaison.map((d) => (
                <li key={`${d.type}-${d.cle}`}>
                  <strong>{t(`prix.version.${d.type}`)}</strong> <span dir="auto">{nomRessource(d.cle.split('#')[0])}</span>{' '}
                  <span dir="ltr">{d.type === 'modifiee' ? `${cote(d.avant)} → ${cote(d.apres)}` : cote(d.avant ?? d.apres)}</span>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {!lectureSeule && (
        <div className="barre-composition" role="toolbar" aria-label={t('prix.detail.composition')}>
          <button
            type="button"
            aria-disabled={supprime}
            data-infobulle={supprime ? t('prix.composition.supprimeSansCopie') : t('prix.composition.ligneAide')}
            data-infobulle-detail={!supprime && !copie ? t('prix.detail.copie') : undefined}
            onClick={() => {
              if (supprime) return;
              if (composer('ajouter')) setNouvelle(detail.composition.length);
            }}
          >
            {t('prix.composition.ligne')}
          </button>
          <button
            type="button"
            aria-disabled={!selection}
            data-infobulle={selection ? t('prix.composition.supprimer') : t('prix.composition.selectionner')}
            onClick={() => {
              if (selection) composer('supprimer', selection.rowId);
            }}
          >
            {t('prix.composition.supprimer')}
          </button>
          {copie && !detail.nouvelleVersion && detail.ouvrage && (
            <button
              type="button"
              onClick={async () => {
                const ok = await confirmer({
                  titre: t('prix.composition.revenirTitre'),
                  message: t('prix.composition.revenirTexte', { ouvrage: detail.ouvrage?.designation || detail.ouvrage?.code }),
                  confirmer: t('prix.composition.revenir'),
                  ton: 'danger',
                });
                if (ok) editeur.appliquer({ operation: 'reprendreOuvrage', arguments: { poste: poste.id } });
              }}
            >
              {t('prix.composition.revenir')}
            </button>
          )}
        </div>
      )}
      <GrilleComposition lignes={detail.composition} lectureSeule={lectureSeule} etat={etat} />
      <p className="total-composition">
        {t('prix.detail.debourseUnite', { unite: detail.ouvrage?.unite || poste.unite })}{' '}
        {detail.lignesEnErreur > 0 && (
          <span className="icone-alerte" aria-hidden="true">
            ⚠
          </span>
        )}
        <strong dir="ltr" data-testid="total-composition">
          {formaterArgent(detail.total, vue.devise, i18n.language)}
        </strong>
      </p>
      {lien === 'lie' && <p className="aide">{t('prix.detail.copie')}</p>}
      {detail.lignesEnErreur > 0 && <p className="avertissement">{t('prix.incomplet', { count: detail.lignesEnErreur })}</p>}
      {ouvrir && detail.ouvrage && <EditeurOuvrage ouvrageId={detail.ouvrage.id} devise={vue.devise} fermer={() => setOuvrir(false)} />}
    </section>
  );
}

export function PanneauDetailPrix({ editeur }: { editeur: EditeurPrix }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const ligne = editeur.ligneSelectionnee;
  const poste = ligne?.type === 'poste' ? ligne : null;
  const detail = useMagasins(espace, ['prix', 'metre', 'ressources', 'parametres', 'affaires'], (e) =>
    poste ? detailPoste(e, editeur.affaireId, poste.id) : null,
  );
  return (
    <aside className="panneau-detail-prix" aria-label={t('prix.detail.titre')}>
      {!poste || !detail ? (
        <p className="indication">{t('prix.detail.aucun')}</p>
      ) : (
        <>
          <h2>
            {t('prix.detail.poste', { code: poste.code })} <span dir="auto">{poste.designation || t('prix.sansNom')}</span>
          </h2>
          <h3>{t('prix.detail.calcul')}</h3>
          <CalculPrix poste={poste} detail={detail} devise={editeur.vue.devise} />
          {poste.source === 'ouvrage' && poste.etatLien === 'sans_ouvrage' && !editeur.lectureSeule && (
            <Suggestions editeur={editeur} poste={poste} />
          )}
          {poste.source === 'ouvrage' && poste.etatLien !== 'sans_ouvrage' ? (
            <Composition key={poste.id} editeur={editeur} poste={poste} detail={detail} />
          ) : (
            <p className="aide">{t(poste.source === 'ouvrage' ? 'prix.detail.choisirPourComposition' : 'prix.detail.sansComposition')}</p>
          )}
        </>
      )}
    </aside>
  );
}
