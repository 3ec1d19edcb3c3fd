// The price grid's columns for the grid kit: what each cell of a lot or a
// poste shows, its tooltip and, for the editable ones, the value an edit
// writes. Every figure is the engine's; the cells only lay it out.
import type { Affichage, ContexteGrille, DefinitionColonne, OptionColonne, Refus } from '../grille/colonnes';
import type { RenduLignes } from '../grille/Ligne';
import type { LigneVuePrix, SourceTarification } from '../engine/pricing';
import { formaterArgent, formaterDecimal, formaterFixe, formaterPourcentage, formaterQuantite, texteAEditer } from '../format';
import { dateMoyenne } from '../format';

export const COLONNES = ['code', 'designation', 'unite', 'quantite', 'source', 'ouvrage', 'debourse', 'benefice', 'k', 'pu'] as const;
export type ColonnePrix = (typeof COLONNES)[number];
export type Poste = Extract<LigneVuePrix, { type: 'poste' }>;
export type Lot = Extract<LigneVuePrix, { type: 'lot' }>;

export interface ContextePrix extends ContexteGrille {
  devise: string;
  /** Each poste's diagnostics, worded; computed after the prices are painted. */
  diagnostics: Readonly<Record<string, readonly string[]>>;
  /** The catalogue's ouvrages, as the search of the "Ouvrage" column offers them. */
  ouvrages: readonly OptionColonne[];
}

export const HAUTEUR_LIGNE_PRIX = 32;
export const SOURCES: readonly SourceTarification[] = ['ouvrage', 'direct', 'sous_traitance'];

const LARGEURS: Record<ColonnePrix, string> = {
  code: '84px',
  designation: 'minmax(190px, 1fr)',
  unite: '48px',
  quantite: '86px',
  source: '124px',
  ouvrage: 'minmax(150px, 0.8fr)',
  debourse: '136px',
  benefice: '76px',
  k: '68px',
  pu: '136px',
};

const FIXE: Refus = { cle: null };
const VIDE: Affichage = { contenu: '', genre: 'vide' };

const estPoste = (r: LigneVuePrix): r is Poste => r.type === 'poste';
const argent = (ctx: ContextePrix, texte: string) => formaterArgent(texte, ctx.devise, ctx.langue);

/** The origin of a profit in words ("fixé par le lot 2"). */
export function origineEnMots(ctx: ContexteGrille, origine: string, lot?: string | null): string {
  return ctx.t(`prix.origine.${origine}`, { lot: lot ?? '' });
}

function afficherOuvrage(ctx: ContextePrix, r: Poste): Affichage {
  const { t } = ctx;
  if (r.source !== 'ouvrage') {
    if (!r.origine) return { contenu: '—', genre: 'sans-objet' };
    const prix = argent(ctx, r.origine.prix);
    return {
      contenu: <span className="fichier-prix">📄 {r.origine.fichier}</span>,
      genre: 'calcule',
      infobulle: t('prix.ouvrage.fichier', { fichier: r.origine.fichier, date: dateMoyenne(r.origine.le, ctx.langue) }),
      detail: t(r.origine.type === 'vente' ? 'prix.ouvrage.fichierVente' : 'prix.ouvrage.fichierDebourse', { prix }),
    };
  }
  if (r.etatLien === 'sans_ouvrage') return { contenu: '', genre: 'modifiable' };
  const supprime = r.etatLien === 'ouvrage_supprime' || (r.etatLien === 'modifie' && r.ouvrage === null && r.ouvrageId !== null);
  const unites = r.ouvrage?.uniteDifferente ?? false;
  const alerte = supprime || r.nouvelleVersion || unites;
  const nom = supprime ? t('prix.ouvrage.supprime') : r.ouvrage ? r.ouvrage.designation || r.ouvrage.code : '';
  let infobulle: string;
  let detail: string | undefined;
  if (supprime) {
    infobulle = t('prix.ouvrage.supprime');
    detail = t('prix.ouvrage.supprimeDetail');
  } else if (r.nouvelleVersion) {
    infobulle = t('prix.ouvrage.nouvelleVersion');
    detail = t('prix.ouvrage.nouvelleVersionDetail');
  } else if (unites && r.ouvrage) {
    infobulle = t('prix.ouvrage.unites', { ouvrage: r.ouvrage.unite, poste: r.unite });
  } else if (r.etatLien === 'modifie') {
    infobulle = t('prix.liens.modifieTitre');
    detail = t('prix.liens.modifieDetail');
  } else {
    infobulle = t('prix.liens.lieTitre');
    detail = t('prix.liens.lieDetail');
  }
  return {
    contenu: (
      <span className="ouvrage-lie">
        {alerte && (
          <span className="icone-alerte" aria-hidden="true">
            ⚠
          </span>
        )}
        <span className="nom-ouvrage" dir="auto">
          {nom}
        </span>
        {r.etatLien === 'modifie' && <span className="badge badge-modifie">{t('prix.ouvrage.modifie')}</span>}
      </span>
    ),
    genre: 'modifiable',
    infobulle,
    detail,
    classe: alerte ? 'avec-alerte' : undefined,
  };
}

function afficherDebourse(ctx: ContextePrix, r: Poste): Affichage {
  const { t } = ctx;
  const d = r.calcul.debourse;
  if (r.source === 'ouvrage') {
    if (d === null) return { contenu: '', genre: 'calcule' };
    const erreurs = r.calcul.lignesEnErreur;
    return {
      contenu: (
        <>
          {erreurs > 0 && (
            <span className="icone-alerte" aria-hidden="true">
              ⚠
            </span>
          )}
          <span dir="ltr">{argent(ctx, d)}</span>
        </>
      ),
      genre: 'calcule',
      infobulle: erreurs > 0 ? t('prix.incomplet', { count: erreurs }) : undefined,
    };
  }
  if (r.debourseSaisi.trim() === '')
    return {
      contenu: (
        <span className="indication">{t(r.source === 'direct' ? 'prix.indications.debourse' : 'prix.indications.sousTraitance')}</span>
      ),
      genre: 'modifiable',
    };
  return { contenu: d === null ? r.debourseSaisi : argent(ctx, d), genre: 'modifiable' };
}

function afficherBenefice(ctx: ContextePrix, r: LigneVuePrix): Affichage {
  const { t, langue } = ctx;
  const propre = r.type === 'lot' ? r.beneficeLot : r.benefice;
  const herite = r.beneficeHerite;
  const effectif = propre ?? herite.valeur;
  const negatif = effectif.trim().startsWith('-') && /[1-9]/.test(effectif);
  const infobulle = propre
    ? t(r.type === 'lot' ? 'prix.benefice.lot' : 'prix.benefice.poste')
    : t('prix.benefice.herite', { origine: origineEnMots(ctx, herite.origine, herite.lot) });
  const detail = t(negatif ? 'prix.benefice.negatif' : 'prix.benefice.ajuster');
  if (propre === null)
    return {
      contenu: (
        <span className="indication" dir="ltr">
          {formaterPourcentage(herite.valeur || '0', langue, 4)}
        </span>
      ),
      genre: 'modifiable',
      infobulle,
      detail,
    };
  return {
    contenu: formaterPourcentage(propre, langue, 4),
    genre: 'modifiable',
    infobulle,
    detail,
    classe: negatif ? 'negatif' : undefined,
  };
}

function afficherK(ctx: ContextePrix, r: Poste): Affichage {
  const { t, langue } = ctx;
  if (r.calcul.kImpossible || !r.termes)
    return {
      contenu: (
        <span className="icone-impossible" role="img" aria-label={t('prix.impossible')}>
          ⛔
        </span>
      ),
      genre: 'calcule',
      infobulle: t('prix.impossible'),
      classe: 'negatif',
    };
  return {
    contenu: formaterFixe(r.termes.k, langue, 4),
    genre: 'calcule',
    infobulle: t('prix.kBulle', {
      n: formaterDecimal(r.termes.numerateur, langue, 3),
      d: formaterDecimal(r.termes.denominateur, langue, 3),
    }),
    detail: t('prix.kExact'),
  };
}

function afficherPu(ctx: ContextePrix, r: Poste): Affichage {
  const { t } = ctx;
  const prix = r.calcul.prix;
  if (r.calcul.kImpossible)
    return {
      contenu: (
        <span className="icone-impossible" aria-hidden="true">
          ⛔
        </span>
      ),
      genre: 'calcule',
      infobulle: t('prix.impossible'),
      classe: 'negatif',
    };
  if (!prix) return { contenu: <span className="a-chiffrer">{t('prix.aChiffrer')}</span>, genre: 'calcule' };
  const negatif = r.calcul.beneficeNegatif;
  return {
    contenu: (
      <>
        {negatif && (
          <span className="icone-alerte" aria-hidden="true">
            ⚠
          </span>
        )}
        <span dir="ltr">{argent(ctx, prix.pu)}</span>
      </>
    ),
    genre: 'calcule',
    classe: negatif ? 'negatif' : undefined,
    infobulle: negatif ? t('prix.benefice.negatif') : undefined,
  };
}

function afficher(ctx: ContextePrix, r: LigneVuePrix, col: ColonnePrix): Affichage {
  const { t, langue } = ctx;
  switch (col) {
    case 'code':
      return { contenu: r.code, genre: 'calcule' };
    case 'designation':
      return {
        contenu: r.designation || <span className="indication">{t('prix.sansNom')}</span>,
        genre: 'calcule',
        infobulle: r.designation || undefined,
      };
    case 'benefice':
      return afficherBenefice(ctx, r);
  }
  if (!estPoste(r)) return VIDE;
  switch (col) {
    case 'unite':
      return { contenu: r.unite, genre: 'calcule' };
    case 'quantite':
      return {
        contenu: r.quantite === null ? '' : formaterQuantite(r.quantite, langue),
        genre: 'calcule',
        infobulle: t('prix.detailsColonnes.quantite'),
      };
    case 'source':
      return { contenu: t(`prix.sources.${r.source}`), genre: 'modifiable' };
    case 'ouvrage':
      return afficherOuvrage(ctx, r);
    case 'debourse':
      return afficherDebourse(ctx, r);
    case 'k':
      return afficherK(ctx, r);
    case 'pu':
      return afficherPu(ctx, r);
  }
}

/** The stored text behind a cell (what an edit starts from and what is copied). */
export function lirePrix(r: LigneVuePrix, col: ColonnePrix): string {
  switch (col) {
    case 'code':
      return r.code;
    case 'designation':
      return r.designation;
    case 'benefice':
      return (r.type === 'lot' ? r.beneficeLot : r.benefice) ?? '';
  }
  if (!estPoste(r)) return '';
  switch (col) {
    case 'unite':
      return r.unite;
    case 'quantite':
      return r.quantite ?? '';
    case 'source':
      return r.source;
    case 'ouvrage':
      return r.ouvrageId ?? '';
    case 'debourse':
      return r.debourseSaisi;
    case 'k':
      return r.termes?.k ?? '';
    case 'pu':
      return r.calcul.prix?.pu ?? '';
  }
}

/** Null when the cell can be edited on this row. */
export function refusPrix(r: LigneVuePrix, col: ColonnePrix): Refus | null {
  if (col === 'benefice') return null;
  if (!estPoste(r)) return FIXE;
  if (col === 'source') return null;
  if (col === 'ouvrage') return r.source === 'ouvrage' ? null : FIXE;
  if (col === 'debourse') return r.source === 'ouvrage' ? FIXE : null;
  return FIXE;
}

const TYPES: Partial<Record<ColonnePrix, DefinitionColonne<LigneVuePrix, ContextePrix>['type']>> = {
  quantite: 'nombre',
  source: 'choix',
  ouvrage: 'recherche',
  debourse: 'nombre',
  benefice: 'nombre',
  k: 'nombre',
  pu: 'nombre',
};

export const COLONNES_PRIX: readonly DefinitionColonne<LigneVuePrix, ContextePrix, ColonnePrix>[] = COLONNES.map((cle) => ({
  cle,
  titre: cle === 'code' ? 'metre.colonnes.code' : `prix.colonnes.${cle}`,
  aide: cle === 'code' ? 'metre.titresColonnes.code' : `prix.titresColonnes.${cle}`,
  detail: cle === 'k' || cle === 'pu' ? `prix.detailsColonnes.${cle}` : undefined,
  largeur: LARGEURS[cle],
  type: TYPES[cle] ?? 'texte',
  calculee: ['code', 'designation', 'unite', 'quantite', 'k', 'pu'].includes(cle) ? true : undefined,
  alignement: cle === 'k' || cle === 'pu' || cle === 'quantite' || cle === 'debourse' || cle === 'benefice' ? 'fin' : undefined,
  invalide: cle === 'ouvrage' ? 'prix.choisirOuvrage' : 'prix.nombreInvalide',
  lire: (r: LigneVuePrix) => lirePrix(r, cle),
  refus: (_ctx: ContextePrix, r: LigneVuePrix) => refusPrix(r, cle),
  afficher: (ctx: ContextePrix, r: LigneVuePrix) => afficher(ctx, r, cle),
  aEditer: TYPES[cle] === 'nombre' ? texteAEditer : undefined,
  options:
    cle === 'source'
      ? (ctx: ContextePrix) => SOURCES.map((s) => ({ valeur: s, libelle: ctx.t(`prix.sources.${s}`) }))
      : cle === 'ouvrage'
        ? (ctx: ContextePrix) => ctx.ouvrages
        : undefined,
}));

function classeDeNiveau(r: LigneVuePrix): string {
  if (r.type === 'lot') return r.profondeur === 0 ? 'niveau-lot' : 'niveau-sous-lot';
  return 'niveau-poste';
}

export const RENDU_PRIX: RenduLignes<LigneVuePrix, ContextePrix> = {
  idDe: (r) => r.id,
  classe: classeDeNiveau,
  attributs: (_ctx, r) => ({ 'aria-level': r.profondeur + 1, 'data-id': r.id, 'data-type': r.type }),
  avant: (ctx, r, col) => {
    if (col === 'designation')
      return (
        <span className={`icone-noeud icone-${r.type}`} role="img" aria-label={ctx.t(`metre.types.${r.type}`)}>
          {r.type === 'lot' ? '▤' : '◦'}
        </span>
      );
    if (col !== 'code') return null;
    return <span className="retrait" style={{ paddingInlineStart: r.profondeur * 12 }} />;
  },
  apres: (ctx, r, col) => {
    const messages = col === 'designation' ? ctx.diagnostics[r.id] : undefined;
    if (!messages || messages.length === 0) return null;
    return (
      <span className="badge badge-diagnostic" data-infobulle={ctx.t('prix.aVerifier')} data-infobulle-detail={messages.join(' · ')}>
        ⚠ {messages.length}
      </span>
    );
  },
};
