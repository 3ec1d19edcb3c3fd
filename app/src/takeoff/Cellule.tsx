// What a cell shows when it is not being edited: values in the interface's
// number format, hints in empty cells, computed quantities with their
// origin, and the reasons of cells that do not apply.
import type { ReactNode } from 'react';
import type { Affichage, ContexteGrille } from '../grille/colonnes';
import type { Dimension, Ligne, Poste, ResultatLigne, ResultatPoste } from '../engine/types';
import { estDimension, type Colonne } from './colonnes';
import type { LecteursUnites } from './lecteurs';
import { formaterDecimal } from '../format';
import { formulerErreur } from '../i18n/formuler';
import { cleUnite } from './unites';
import type { Rangee } from './vue-metre';

/** Everything a cell reads besides its row, shared by every row and kept across changes of the take-off. */
export interface VueGrille extends ContexteGrille {
  /** The affaire's status locks the take-off. */
  verrou: boolean;
  lecteurs: LecteursUnites;
  replies: ReadonlySet<string>;
  basculerRepli: (id: string) => void;
  /** Units of the take-off's postes, most used first. */
  unitesUtilisees: () => string[];
}

const ABREGES: Record<Dimension, Colonne> = { longueur: 'longueur', largeur: 'largeur', hauteur: 'hauteur' };

/** "Nb × L × l": the headers of what a unit's lines multiply. */
export function formuleDeUnite(vue: VueGrille, dimensions: Dimension[]): string {
  return [vue.t('metre.colonnes.nombre'), ...dimensions.map((d) => vue.t(`metre.colonnes.${ABREGES[d]}`))].join(' × ');
}

function indice(texte: string): ReactNode {
  return <span className="indice">{texte}</span>;
}

function nombre(vue: VueGrille, texte: string): string {
  return formaterDecimal(texte, vue.langue);
}

function celluleUnite(vue: VueGrille, poste: Poste): Affichage {
  const { t } = vue;
  if (poste.unite.trim() === '') return { contenu: indice(t('metre.indices.unite')), genre: 'modifiable' };
  const u = vue.lecteurs.normaliser(poste.unite);
  if (!u.connue) {
    return {
      contenu: poste.unite,
      genre: 'modifiable',
      classe: 'unite-inconnue',
      infobulle: t('metre.unite.inconnue'),
      detail: t('metre.unite.inconnueDetail'),
    };
  }
  return {
    contenu: poste.unite,
    genre: 'modifiable',
    infobulle: t(`metre.unites.libelles.${cleUnite(u.code)}`),
    detail: t('metre.unite.lignesDeCalcul', { formule: formuleDeUnite(vue, vue.lecteurs.dimensionsDe(poste.unite)) }),
  };
}

/** An empty formula cell sums up the dimensions that count: "− 2 × 3,5 × ?". */
function resumeDimensions(vue: VueGrille, r: Rangee, ligne: Ligne): string | null {
  const dims = vue.lecteurs.dimensionsDe(r.unitePoste ?? '');
  if (ligne.nombre.trim() === '' && !dims.some((d) => ligne[d].trim() !== '')) return null;
  const termes = [
    ...(ligne.nombre.trim() !== '' ? [nombre(vue, ligne.nombre)] : []),
    ...dims.map((d) => (ligne[d].trim() === '' ? '?' : nombre(vue, ligne[d]))),
  ];
  return (ligne.deduction ? '− ' : '') + termes.join(' × ');
}

function quantiteLigne(vue: VueGrille, ligne: Ligne, resultat: ResultatLigne | null): Affichage {
  const r = resultat;
  if (!r) return { contenu: null, genre: 'calcule' };
  if (r.ok)
    return {
      contenu: <strong dir="ltr">{nombre(vue, r.quantite)}</strong>,
      genre: 'calcule',
      classe: ligne.deduction ? 'negatif' : undefined,
    };
  const infobulle =
    r.erreur === 'incomplet' && r.dimension
      ? vue.t('metre.quantites.manquante', { dimension: vue.t(`metre.titresColonnes.${r.dimension}`) })
      : vue.t('metre.quantites.invalide');
  return {
    contenu: (
      <span className="avertissement" aria-label={infobulle}>
        ⚠
      </span>
    ),
    genre: 'calcule',
    classe: 'en-erreur',
    infobulle,
    detail: formulerErreur(vue.t, r),
  };
}

function quantitePoste(vue: VueGrille, poste: Poste, r: ResultatPoste | null, avecLignes: boolean): Affichage {
  const { t } = vue;
  let badge: ReactNode = null;
  let infobulle: string | undefined;
  let detail: string | undefined;
  if (r?.origine) {
    infobulle = t(`metre.quantites.originesAides.${r.origine}`);
    detail =
      r.lignesEnErreur > 0
        ? t('metre.quantites.nonComptees', { count: r.lignesEnErreur })
        : r.origine === 'calculee'
          ? t('metre.quantites.calculeeDetail')
          : undefined;
    badge = <span className={`origine origine-${r.origine}`}>{t(`metre.quantites.origines.${r.origine}`)}</span>;
  }
  const valeur = avecLignes ? (
    <strong>
      {r?.lignesEnErreur ? <span className="avertissement">⚠ </span> : null}
      {r?.quantite !== null && r?.quantite !== undefined ? nombre(vue, r.quantite) : ''}
    </strong>
  ) : (
    nombre(vue, poste.quantiteSaisie)
  );
  return {
    contenu: (
      <>
        {badge}
        <span className="valeur">{valeur}</span>
      </>
    ),
    genre: avecLignes ? 'calcule' : 'modifiable',
    infobulle,
    detail,
  };
}

export function affichageCellule(vue: VueGrille, rangee: Rangee, colonne: Colonne): Affichage {
  const { t } = vue;
  const noeud = rangee.noeud;
  if (colonne === 'designation') {
    if (noeud.designation.trim() !== '') return { contenu: <span dir="auto">{noeud.designation}</span>, genre: 'modifiable' };
    return { contenu: indice(t(`metre.indices.${noeud.type}`)), genre: 'modifiable' };
  }
  if (colonne === 'code') return noeud.type === 'ligne' ? { contenu: null, genre: 'vide' } : { contenu: noeud.code, genre: 'modifiable' };
  if (colonne === 'unite') return noeud.type === 'poste' ? celluleUnite(vue, noeud) : { contenu: null, genre: 'vide' };
  if (colonne === 'quantite') {
    if (noeud.type === 'ligne') return quantiteLigne(vue, noeud, rangee.resultat as ResultatLigne | null);
    if (noeud.type === 'poste') return quantitePoste(vue, noeud, rangee.resultat as ResultatPoste | null, rangee.enfants > 0);
    return { contenu: null, genre: 'vide' };
  }
  if (noeud.type !== 'ligne') return { contenu: null, genre: 'vide' };
  // Why it does not apply is the column's refusal, which the grid shows.
  const raison = rangee.edition[colonne];
  if (raison === 'formule' || raison === 'unite') return { contenu: null, genre: 'sans-objet' };
  if (colonne === 'formule') {
    // The column is narrow: the whole formula shows on hover.
    if (noeud.formule.trim() !== '')
      return { contenu: <span dir="ltr">{noeud.formule}</span>, genre: 'modifiable', infobulle: noeud.formule };
    const resume = resumeDimensions(vue, rangee, noeud);
    return resume
      ? { contenu: <span className="resume">{resume}</span>, genre: 'modifiable', infobulle: resume }
      : { contenu: indice(t('metre.indices.formule')), genre: 'modifiable' };
  }
  if (colonne === 'nombre' || estDimension(colonne)) return { contenu: nombre(vue, noeud[colonne]), genre: 'modifiable' };
  return { contenu: null, genre: 'vide' };
}
