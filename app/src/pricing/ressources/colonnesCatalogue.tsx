// The catalogue grid's columns: code, designation, family, nature, unit typed
// in place; the price typed only in an editable library; the date of the price
// with its history chart, and the ouvrages using the resource.
import type { TFunction } from 'i18next';
import type { LigneCatalogue, Nature, ReferenceRessource } from '../../engine/pricing';
import type { Rattachement } from '../../synchro/referentiel';
import type { Affichage, ContexteGrille, DefinitionColonne, OptionColonne } from '../../grille/colonnes';
import { dateHeure, dateMoyenne, formaterArgent, tempsEcoule, texteAEditer } from '../../format';
import { GraphiqueHistorique } from './GraphiqueHistorique';

export type ColonneCatalogue = 'code' | 'designation' | 'famille' | 'nature' | 'unite' | 'prix' | 'majLe' | 'referentiel' | 'utiliseeDans';

export const NATURES: readonly Nature[] = ['materiau', 'main_oeuvre', 'materiel', 'sous_traitance'];

export interface ContexteCatalogue extends ContexteGrille {
  devise: string;
  bibliotheque: string;
  modifiable: boolean;
  maintenant: number;
  familles: readonly OptionColonne[];
  natures: readonly OptionColonne[];
  rattachements: ReadonlyMap<string, Rattachement>;
  references: Readonly<Record<string, ReferenceRessource>>;
  ouvrirRattachement: (ressourceId: string) => void;
}

const LARGEURS: Record<ColonneCatalogue, string> = {
  code: '96px',
  designation: 'minmax(220px, 1fr)',
  famille: '150px',
  nature: '130px',
  unite: '64px',
  prix: '120px',
  majLe: '170px',
  referentiel: '150px',
  utiliseeDans: '110px',
};

/** The tooltip detail of the history: the last six points, newest first. */
export function detailHistorique(l: LigneCatalogue, t: TFunction, langue: string, devise: string): string {
  return l.serie
    .slice(-6)
    .reverse()
    .map((p) => {
      const source = p.source ? ` (${t(`ressources.historique.sources.${p.source}`)})` : '';
      return `${dateMoyenne(p.date, langue)} : ${formaterArgent(p.valeur, devise, langue)}${source}`;
    })
    .join(' · ');
}

function afficherMaj(ctx: ContexteCatalogue, l: LigneCatalogue): Affichage {
  const { t, langue } = ctx;
  if (l.prix === null || !l.majLe) {
    return {
      contenu: (
        <span className="sans-prix">
          <span className="icone-alerte" aria-hidden="true">
            ⚠
          </span>{' '}
          {t('ressources.grille.sansPrix')}
        </span>
      ),
      genre: 'calcule',
      infobulle: t('ressources.grille.aucunPrix', { bibliotheque: ctx.bibliotheque }),
    };
  }
  return {
    contenu: (
      <span className="maj-prix">
        <span>{tempsEcoule(l.majLe, ctx.maintenant, langue)}</span>
        {l.serie.length >= 2 && (
          <GraphiqueHistorique
            serie={l.serie}
            titre={t('ressources.historique.titre', { count: l.serie.length })}
            detail={detailHistorique(l, t, langue, ctx.devise)}
          />
        )}
      </span>
    ),
    genre: 'calcule',
    infobulle: dateHeure(l.majLe, langue),
  };
}

/** The gap as the tag shows it (whole percent, a percent being no amount) and whether it is highlighted: past 15 either way. */
export function ecartAffiche(ecart: string): { arrondi: number; signale: boolean } {
  const arrondi = Math.round(Number(ecart));
  return { arrondi, signale: Math.abs(arrondi) > 15 };
}

function afficherReferentiel(ctx: ContexteCatalogue, l: LigneCatalogue): Affichage {
  const { t, langue } = ctx;
  const r = ctx.rattachements.get(l.id);
  const ouvrir = (contenu: React.ReactNode) => (
    <button type="button" className="bouton-lien" onClick={() => ctx.ouvrirRattachement(l.id)}>
      {contenu}
    </button>
  );
  if (!r) return { contenu: ouvrir(t('referentiel.rattacher')), genre: 'calcule' };
  const ref = ctx.references[l.id];
  const facteur = t('referentiel.facteur', { facteur: r.facteurUnite });
  if (!r.reference || !ref) {
    return {
      contenu: ouvrir(r.designation),
      genre: 'calcule',
      infobulle: r.designation,
      detail: `${r.code} · ${facteur} · ${t('referentiel.sansReference')}`,
    };
  }
  const argent = (v: string | null) => (v === null ? '—' : formaterArgent(v, ref.devise, langue, 0));
  const ecart = ref.ecart === null ? null : ecartAffiche(ref.ecart);
  return {
    contenu: (
      <span className="cellule-referentiel">
        {ouvrir(t('referentiel.ref', { prix: argent(ref.mediane) }))}
        {ecart !== null && (
          <span className={`etiquette-ecart${ecart.signale ? ' signale' : ''}`} dir="ltr">
            {`${ecart.arrondi > 0 ? '+' : ''}${ecart.arrondi}\u00a0%`}
          </span>
        )}
      </span>
    ),
    genre: 'calcule',
    infobulle: r.designation,
    detail: `${t('referentiel.detailReference', {
      mediane: argent(ref.mediane),
      p25: argent(ref.p25),
      p75: argent(ref.p75),
      count: r.reference.nbOrganisations,
      confiance: t(`referentiel.confiance.${r.reference.confiance}`),
    })} · ${r.code} · ${facteur}`,
  };
}

function afficher(ctx: ContexteCatalogue, l: LigneCatalogue, col: ColonneCatalogue): Affichage {
  const { t, langue } = ctx;
  const indication = (cle: string) => <span className="indication">{t(cle)}</span>;
  switch (col) {
    case 'code':
      return { contenu: <span dir="ltr">{l.code}</span>, genre: 'modifiable' };
    case 'designation':
      return { contenu: l.designation || indication('ressources.grille.designationIndication'), genre: 'modifiable' };
    case 'famille':
      return { contenu: l.famille || '—', genre: 'modifiable' };
    case 'nature':
      return { contenu: t(`ressources.natures.${l.nature}`), genre: 'modifiable' };
    case 'unite':
      return { contenu: <span dir="ltr">{l.unite}</span>, genre: 'modifiable' };
    case 'prix':
      return {
        contenu:
          l.prix !== null
            ? formaterArgent(l.prix, ctx.devise, langue)
            : ctx.modifiable
              ? indication('ressources.grille.prixIndication')
              : '',
        genre: ctx.modifiable ? 'modifiable' : 'calcule',
      };
    case 'majLe':
      return afficherMaj(ctx, l);
    case 'referentiel':
      return afficherReferentiel(ctx, l);
    case 'utiliseeDans':
      return l.ouvrages.length === 0
        ? { contenu: '—', genre: 'calcule' }
        : {
            contenu: t('ressources.grille.ouvrages', { count: l.ouvrages.length }),
            genre: 'calcule',
            infobulle: t('ressources.grille.utiliseeDansAide'),
            detail: l.ouvrages.join(', '),
          };
  }
}

function lire(l: LigneCatalogue, col: ColonneCatalogue): string {
  switch (col) {
    case 'prix':
      return l.prix ?? '';
    case 'majLe':
      return l.majLe ?? '';
    case 'utiliseeDans':
      return String(l.ouvrages.length);
    case 'referentiel':
      return '';
    default:
      return l[col];
  }
}

function colonnes(cles: readonly ColonneCatalogue[]): readonly DefinitionColonne<LigneCatalogue, ContexteCatalogue, ColonneCatalogue>[] {
  return cles.map((cle) => ({
    cle,
    titre: cle === 'referentiel' ? 'referentiel.colonne' : `ressources.colonnes.${cle}`,
    aide: cle === 'prix' ? 'ressources.colonnes.prixAide' : cle === 'referentiel' ? 'referentiel.colonneAide' : undefined,
    detail: cle === 'referentiel' ? 'referentiel.colonneDetail' : undefined,
    largeur: LARGEURS[cle],
    type: cle === 'prix' ? 'nombre' : cle === 'famille' || cle === 'nature' ? 'choix' : 'texte',
    direction: cle === 'code' || cle === 'unite' ? 'ltr' : undefined,
    calculee: cle === 'majLe' || cle === 'utiliseeDans' || cle === 'referentiel' ? true : undefined,
    invalide: cle === 'prix' ? 'ressources.grille.nombreInvalide' : undefined,
    lire: (l: LigneCatalogue) => lire(l, cle),
    refus: (ctx: ContexteCatalogue) =>
      cle === 'majLe' || cle === 'utiliseeDans' || cle === 'referentiel' || (cle === 'prix' && !ctx.modifiable) ? { cle: null } : null,
    afficher: (ctx: ContexteCatalogue, l: LigneCatalogue) => afficher(ctx, l, cle),
    aEditer: cle === 'prix' ? texteAEditer : undefined,
    options:
      cle === 'famille' ? (ctx: ContexteCatalogue) => ctx.familles : cle === 'nature' ? (ctx: ContexteCatalogue) => ctx.natures : undefined,
  }));
}

export const COLONNES_CATALOGUE = colonnes(['code', 'designation', 'famille', 'nature', 'unite', 'prix', 'majLe', 'utiliseeDans']);
/** With the "Référentiel" column, once at least one attachment is known. */
export const COLONNES_CATALOGUE_REFERENTIEL = colonnes([
  'code',
  'designation',
  'famille',
  'nature',
  'unite',
  'prix',
  'majLe',
  'referentiel',
  'utiliseeDans',
]);
