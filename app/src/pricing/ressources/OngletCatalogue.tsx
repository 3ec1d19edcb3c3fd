// The catalogue tab: search, nature and family filters, the editable grid of
// resources with the active library's prices and their history, and the
// toolbar (add, delete, revise, export, starter catalogue).
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { nombreSaisi } from '../../engine/core';
import {
  appliquerRessources,
  exportBibliotheque,
  referencesRessources,
  vueCatalogue,
  type LigneCatalogue,
  type Nature,
} from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { telechargerFichier } from '../../documents/telecharger';
import { Grille } from '../../grille/Grille';
import type { RenduLignes } from '../../grille/Ligne';
import { traductionsRetenues } from '../../grille/traductions-retenues';
import { usePiloteListe } from '../../grille/usePiloteListe';
import { BoutonDemonstration } from '../../workspace/affaires/BoutonDemonstration';
import {
  COLONNES_CATALOGUE,
  COLONNES_CATALOGUE_REFERENTIEL,
  NATURES,
  type ColonneCatalogue,
  type ContexteCatalogue,
} from './colonnesCatalogue';
import { DialogueRattachement } from './DialogueRattachement';
import { DialogueRevue } from './DialogueRevue';
import { PanneauUniversel } from './PanneauUniversel';
import { useRattachements } from './rattachements';
import { DialogueRevision } from './DialogueRevision';
import { lignesAffichees } from './filtreCatalogue';

const RENDU: RenduLignes<LigneCatalogue, ContexteCatalogue> = {
  idDe: (l) => l.id,
  attributs: (_ctx, l) => ({ 'data-id': l.id }),
};

// The starter catalogue is priced in CFA francs: offered only to a library in that currency.
const DEVISES_MERCURIALE = ['XOF', 'XAF'];
const SEUIL_MERCURIALE = 30;

export function OngletCatalogue() {
  const { t, i18n } = useTranslation();
  const { espace, moteur } = useApplication();
  const vue = useMagasin(espace, 'ressources', (e) => vueCatalogue(e));
  const [nature, setNature] = useState<Nature | null>(null);
  const [famille, setFamille] = useState<string | null>(null);
  const [recherche, setRecherche] = useState('');
  const [revision, setRevision] = useState(false);
  const [rattachement, setRattachement] = useState<string | null>(null);
  const [revue, setRevue] = useState(false);
  const { etat: rattachements, magasin } = useRattachements();
  // The attachments are loaded when the catalogue opens.
  useEffect(() => void magasin.recharger(), [magasin]);
  const references = useMemo(
    () => (rattachements.liste.length > 0 ? referencesRessources(espace, rattachements.liste) : {}),
    [espace, rattachements.liste, vue], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const colonnes = rattachements.liste.length > 0 ? COLONNES_CATALOGUE_REFERENTIEL : COLONNES_CATALOGUE;
  const bib = vue.bibliotheque;
  const modifiable = !!bib?.modifiable;
  const lignes = useMemo(() => lignesAffichees(vue.lignes, { nature, famille, recherche }), [vue.lignes, nature, famille, recherche]);

  const tRetenue = useMemo(() => traductionsRetenues(t), [t, i18n.language]); // eslint-disable-line react-hooks/exhaustive-deps
  const nomBib = bib ? bib.nom || t('ressources.bibliotheques.sansNom') : '';
  const contexte: ContexteCatalogue = useMemo(
    () => ({
      langue: i18n.language,
      // Headers name the library's currency and the library itself.
      t: ((cle: string, o?: object) => tRetenue(cle, { devise: bib?.devise ?? '', bibliotheque: nomBib, ...o })) as typeof tRetenue,
      devise: bib?.devise ?? 'XOF',
      bibliotheque: nomBib,
      modifiable,
      maintenant: Date.now(),
      familles: [{ valeur: '', libelle: '—' }, ...vue.famillesFixes.map((f) => ({ valeur: f, libelle: f }))],
      natures: NATURES.map((n) => ({ valeur: n, libelle: tRetenue(`ressources.natures.${n}`) })),
      rattachements: rattachements.parRessource,
      references,
      ouvrirRattachement: setRattachement,
    }),
    [i18n.language, tRetenue, bib?.devise, nomBib, modifiable, vue.famillesFixes, rattachements.parRessource, references],
  );
  const grille = usePiloteListe<LigneCatalogue, ContexteCatalogue, ColonneCatalogue>({
    rangees: lignes,
    idDe: (l) => l.id,
    colonnes,
    contexte,
    lectureSeule: false,
    lecteurs: { nombre: (texte) => nombreSaisi(moteur, texte) },
    colonneInitiale: 'designation',
    ecrire: (l, col, valeur) => {
      if (col === 'prix') {
        if (bib)
          appliquerRessources(espace, {
            operation: 'fixerPrix',
            arguments: { bibliotheque: bib.id, ressource: l.id, valeur, source: 'saisie' },
          });
      } else {
        appliquerRessources(espace, { operation: 'modifierRessource', arguments: { id: l.id, champs: { [col]: valeur } } });
      }
    },
  });
  const choisie = grille.pilote.selection ? vue.lignes.find((l) => l.id === grille.pilote.selection?.rowId) : undefined;
  const raisonSuppression = !choisie
    ? t('ressources.actions.sansSelection')
    : choisie.ouvrages.length > 0
      ? t('ressources.actions.utilisee', { count: choisie.ouvrages.length })
      : null;

  const ajouter = () => {
    const r = appliquerRessources(espace, {
      operation: 'ajouterRessource',
      arguments: { champs: { nature: nature ?? 'materiau', ...(famille ? { famille } : {}) }, apres: choisie?.id ?? null },
    });
    setRecherche('');
    if (r.id) grille.pilote.selectionner({ rowId: r.id, col: 'designation' });
  };
  const supprimer = () => {
    if (choisie && !raisonSuppression) appliquerRessources(espace, { operation: 'supprimerRessource', arguments: { id: choisie.id } });
  };
  const mercuriale = () => {
    if (bib) appliquerRessources(espace, { operation: 'catalogueDeDepart', arguments: { bibliotheque: bib.id } });
  };
  const exporter = () => {
    if (!bib) return;
    const c = exportBibliotheque(espace, bib.id);
    telechargerFichier(c.nom, c.type, c.octets);
  };
  const mercurialeOfferte = modifiable && !!bib && DEVISES_MERCURIALE.includes(bib.devise);

  return (
    <div className="onglet-catalogue">
      <div className="barre-catalogue" role="toolbar">
        <input
          type="search"
          className="recherche-catalogue"
          placeholder={t('ressources.filtres.recherche')}
          aria-label={t('ressources.filtres.recherche')}
          value={recherche}
          onChange={(e) => setRecherche(e.target.value)}
        />
        <div className="filtre-natures" role="group" aria-label={t('ressources.filtres.natures')}>
          {[null, ...NATURES].map((n) => (
            <button key={n ?? 'toutes'} type="button" aria-pressed={nature === n} onClick={() => setNature(n)}>
              {n ? t(`ressources.natures.${n}`) : t('ressources.filtres.toutes')}
            </button>
          ))}
        </div>
        {vue.familles.length > 0 && (
          <select aria-label="Filtrer par famille" value={famille ?? ''} onChange={(e) => setFamille(e.target.value || null)}>
            <option value="">Toutes familles</option>
            {vue.familles.map((f) => (
              <option key={f} value={f}>
                {f}
              </option>
            ))}
          </select>
        )}
        <button type="button" data-infobulle={t('ressources.actions.ressourceAide')} onClick={ajouter}>
          + {t('ressources.actions.ressource')}
        </button>
        <button type="button" disabled={raisonSuppression !== null} data-infobulle={raisonSuppression ?? undefined} onClick={supprimer}>
          {t('ressources.actions.supprimer')}
        </button>
        {modifiable && (
          <button type="button" disabled={lignes.length === 0} onClick={() => setRevision(true)}>
            Réviser (%)
          </button>
        )}
        {vue.lignes.length > 0 && bib && (
          <button type="button" onClick={exporter}>
            Exporter (.xlsx)
          </button>
        )}
        {mercurialeOfferte && vue.lignes.length < SEUIL_MERCURIALE && (
          <button type="button" onClick={mercuriale}>
            Mercuriale CI (FCFA)
          </button>
        )}
        <button
          type="button"
          className="bouton-icone"
          aria-label={t('referentiel.revue.bouton')}
          data-infobulle={t('referentiel.revue.titre')}
          data-infobulle-detail={t('referentiel.revue.texte')}
          onClick={() => setRevue(true)}
        >
          <svg
            width="16"
            height="16"
            viewBox="0 0 16 16"
            aria-hidden
            fill="none"
            stroke="currentColor"
            strokeWidth="1.5"
            strokeLinecap="round"
          >
            <path d="M6.5 9.5l3-3M7 4.5l1.2-1.2a2.5 2.5 0 013.5 3.5L10.5 8M9 11.5l-1.2 1.2a2.5 2.5 0 01-3.5-3.5L5.5 8" />
          </svg>
        </button>
        <span className="compte-catalogue">
          {t('ressources.compte', { count: lignes.length })}
          {bib && vue.sansPrix > 0 && t('ressources.sansPrixCompte', { count: vue.sansPrix })}
        </span>
      </div>
      {vue.lignes.length === 0 ? (
        <div className="etat-vide">
          <h2>{t('ressources.vide.titre')}</h2>
          <p>{t('ressources.vide.texte')}</p>
          <div className="boutons">
            {mercurialeOfferte && (
              <button type="button" className="bouton-principal" onClick={mercuriale}>
                {t('ressources.vide.mercuriale')}
              </button>
            )}
            <button type="button" onClick={ajouter}>
              + {t('ressources.actions.ressource')}
            </button>
            <BoutonDemonstration />
          </div>
        </div>
      ) : (
        <Grille
          refGrille={grille.grilleRef}
          classe="grille-catalogue"
          libelle={t('ressources.grille.libelle')}
          colonnes={colonnes}
          contexte={contexte}
          rendu={RENDU}
          hauteurLigne={32}
          total={lignes.length}
          rangees={(debut, fin) => lignes.slice(debut, fin)}
          lectureSeule={false}
          pilote={grille.pilote}
          indexSelection={grille.indexSelection}
          edition={grille.edition}
          rangeeEdition={grille.rangeeEdition}
        />
      )}
      <PanneauUniversel
        texte={recherche}
        nature={nature}
        bibliotheque={bib}
        ajoutee={(id) => {
          setRecherche('');
          grille.pilote.selectionner({ rowId: id, col: 'prix' });
        }}
      />
      {rattachement && vue.lignes.some((l) => l.id === rattachement) && (
        <DialogueRattachement ressource={vue.lignes.find((l) => l.id === rattachement)!} fermer={() => setRattachement(null)} />
      )}
      {revue && <DialogueRevue lignes={vue.lignes} fermer={() => setRevue(false)} />}
      {revision && bib && <DialogueRevision lignes={lignes} bibliotheque={{ ...bib, nom: nomBib }} fermer={() => setRevision(false)} />}
    </div>
  );
}
