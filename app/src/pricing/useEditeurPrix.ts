// The price editor's screen state: the engine's priced view of the affaire,
// why it is read-only (status, frozen prices, role), the grid's selection and
// edit, the details panel preference, and each cell's write as one step of
// the affaire's pricing history.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { nombreSaisi } from '../engine/core';
import { appliquerPrix, listeOuvrages, vueDiagnostics, vuePrix, type LigneVuePrix, type OperationPrix } from '../engine/pricing';
import { formulerDiagnostic } from '../i18n/formuler';
import { annuler as annulerMagasin, historique as lireHistorique, retablir as retablirMagasin } from '../engine/workspace';
import { useMagasin, useMagasins } from '../engine/use-magasin';
import type { NomMagasin } from '../engine/espace';
import { useApplication, useCompte } from '../cadre/contexte';
import { ecrirePreference, lirePreference } from '../cadre/preferences';
import { traductionsRetenues } from '../grille/traductions-retenues';
import { usePiloteListe } from '../grille/usePiloteListe';
import { COLONNES_PRIX, type ColonnePrix, type ContextePrix } from './colonnesPrix';

export const CLE_DETAILS_PRIX = 'ovrelia.prix.details';
// How long the edits must pause before the diagnostics are worked out again.
const PAUSE_DIAGNOSTICS_MS = 400;
const SOURCES_VUE: NomMagasin[] = ['prix', 'metre', 'ressources', 'parametres', 'affaires'];

export type RaisonLecture = 'statut' | 'gele' | 'lecteur';

/** What a validated cell writes: the named operation on the affaire's pricing record. */
export function operationDeCellule(r: LigneVuePrix, col: ColonnePrix, valeur: string): OperationPrix | null {
  if (col === 'benefice')
    return r.type === 'lot'
      ? { operation: 'fixerBeneficeLot', arguments: { lot: r.id, valeur } }
      : { operation: 'modifierTarification', arguments: { poste: r.id, champs: { benefice: valeur } } };
  if (r.type !== 'poste') return null;
  if (col === 'source') return { operation: 'modifierTarification', arguments: { poste: r.id, champs: { source: valeur } } };
  if (col === 'debourse') return { operation: 'modifierTarification', arguments: { poste: r.id, champs: { debourse: valeur } } };
  if (col === 'ouvrage') return { operation: 'lierOuvrage', arguments: { poste: r.id, ouvrage: valeur } };
  return null;
}

export function useEditeurPrix(affaireId: string) {
  const { t, i18n } = useTranslation();
  const { moteur, espace } = useApplication();
  const { moi } = useCompte();
  const vue = useMagasins(espace, SOURCES_VUE, (e) => vuePrix(e, affaireId));
  const historique = useMagasin(espace, 'prix', (e) => lireHistorique(e, 'prix', affaireId));
  const ouvrages = useMagasin(espace, 'ressources', (e) => listeOuvrages(e));
  const [details, setDetails] = useState(() => lirePreference(CLE_DETAILS_PRIX) !== '0');

  const raisonLecture: RaisonLecture | null =
    moi?.organisation.role === 'lecteur' ? 'lecteur' : vue.gele ? 'gele' : !vue.modifiable ? 'statut' : null;
  const lectureSeule = raisonLecture !== null;

  const tRetenue = useMemo(() => traductionsRetenues(t), [t, i18n.language]); // eslint-disable-line react-hooks/exhaustive-deps
  const optionsOuvrages = useMemo(
    () =>
      ouvrages.map((o) => ({
        valeur: o.id,
        libelle: o.designation || o.code,
        detail: [o.code, o.unite].filter(Boolean).join(' · '),
      })),
    [ouvrages],
  );
  // Diagnostics cost more than the prices on a large affaire: they are worked out once the edits
  // pause, after the new prices are on screen. Old prices are judged against the day the screen opened.
  const [maintenant] = useState(() => new Date().toISOString());
  const [diagnostics, setDiagnostics] = useState<Record<string, string[]>>({});
  useEffect(() => {
    const minuterie = setTimeout(() => {
      const parPoste = vueDiagnostics(espace, affaireId, maintenant).parPoste;
      setDiagnostics(
        Object.fromEntries(Object.entries(parPoste).map(([id, liste]) => [id, liste.map((d) => formulerDiagnostic(t, d, i18n.language))])),
      );
    }, PAUSE_DIAGNOSTICS_MS);
    return () => clearTimeout(minuterie);
  }, [vue, espace, affaireId, maintenant, t, i18n.language]);
  const contexte: ContextePrix = useMemo(
    () => ({ langue: i18n.language, t: tRetenue, devise: vue.devise, ouvrages: optionsOuvrages, diagnostics }),
    [i18n.language, tRetenue, vue.devise, optionsOuvrages, diagnostics],
  );

  const appliquer = useCallback(
    (op: OperationPrix): boolean => (lectureSeule ? false : appliquerPrix(espace, affaireId, op)),
    [espace, affaireId, lectureSeule],
  );

  const grille = usePiloteListe<LigneVuePrix, ContextePrix, ColonnePrix>({
    rangees: vue.lignes,
    idDe: (r) => r.id,
    colonnes: COLONNES_PRIX,
    contexte,
    lectureSeule,
    lecteurs: { nombre: (texte) => nombreSaisi(moteur, texte) },
    colonneInitiale: 'designation',
    ecrire: (r, col, valeur) => {
      const op = operationDeCellule(r, col, valeur);
      if (op) appliquer(op);
    },
  });

  const annuler = useCallback(() => {
    if (!lectureSeule) annulerMagasin(espace, 'prix', affaireId);
  }, [espace, affaireId, lectureSeule]);
  const retablir = useCallback(() => {
    if (!lectureSeule) retablirMagasin(espace, 'prix', affaireId);
  }, [espace, affaireId, lectureSeule]);
  const basculerDetails = useCallback(() => {
    setDetails((d) => {
      ecrirePreference(CLE_DETAILS_PRIX, d ? '0' : '1');
      return !d;
    });
  }, []);

  const selection = grille.selection;
  const ligneSelectionnee = selection ? (vue.lignes.find((l) => l.id === selection.rowId) ?? null) : null;

  return {
    affaireId,
    vue,
    historique,
    contexte,
    lectureSeule,
    raisonLecture,
    details,
    basculerDetails,
    appliquer,
    annuler,
    retablir,
    grille,
    ligneSelectionnee,
  };
}

export type EditeurPrix = ReturnType<typeof useEditeurPrix>;
