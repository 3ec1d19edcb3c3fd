// The take-off's columns for the grid kit, and what its rows add: the tree's
// indent and fold button, the counts under lots and postes.
import type { DefinitionColonne, Refus } from '../grille/colonnes';
import type { RenduLignes } from '../grille/Ligne';
import type { Unite } from '../engine/types';
import { affichageCellule, type VueGrille } from './Cellule';
import { COLONNES, estNumerique, texteStocke, type Colonne } from './colonnes';
import { ID_LISTE_UNITES, idOption, ListeUnites } from './ListeUnites';
import { texteAEditer } from '../format';
import { optionsUnites } from './unites';
import type { Rangee } from './vue-metre';

export const HAUTEUR_LIGNE = 32;

const LARGEURS: Record<Colonne, string> = {
  code: '56px',
  designation: 'minmax(200px, 1fr)',
  unite: '56px',
  nombre: '52px',
  longueur: '64px',
  largeur: '64px',
  hauteur: '64px',
  formule: '130px',
  quantite: '130px',
};

const FIXE: Refus = { cle: null };

/** Null when the cell can be edited; a ligne's cell that does not apply says why. */
export function refusMetre(vue: VueGrille, r: Rangee, col: Colonne): Refus | null {
  const raison = r.edition[col];
  if (raison === null) return null;
  if (raison === 'formule') return { cle: 'metre.sansObjet.formule' };
  if (raison === 'unite') {
    const unite = r.unitePoste && r.unitePoste.trim() !== '' ? r.unitePoste : vue.t('metre.sansObjet.aucuneUnite');
    return { cle: 'metre.sansObjet.unite', valeurs: { unite } };
  }
  return FIXE;
}

/** A poste's unit list: the take-off's units first, then the table's, filtered by what is typed. */
function propositionsUnites(vue: VueGrille) {
  // Read once when the edit opens: the take-off does not change while its unit is typed.
  const utilisees = vue.unitesUtilisees();
  return (texte: string) => {
    const groupes = optionsUnites(texte, vue.lecteurs.table, utilisees);
    const options = groupes.flatMap((g) => g.unites);
    return {
      nombre: options.length,
      valeur: (i: number) => options[i]?.code,
      idListe: ID_LISTE_UNITES,
      idOption,
      liste: ({
        surbrillance,
        ancre,
        choisir,
      }: {
        surbrillance: number;
        ancre: { current: HTMLInputElement | null };
        choisir: (i: number) => void;
      }) => (
        <ListeUnites
          groupes={groupes}
          surbrillance={surbrillance}
          saisie={texte}
          ancre={ancre}
          choisir={(u: Unite) => choisir(options.indexOf(u))}
        />
      ),
    };
  };
}

export const COLONNES_METRE: readonly DefinitionColonne<Rangee, VueGrille, Colonne>[] = COLONNES.map((cle) => ({
  cle,
  titre: `metre.colonnes.${cle}`,
  aide: `metre.titresColonnes.${cle}`,
  detail: `metre.detailsColonnes.${cle}`,
  largeur: LARGEURS[cle],
  type: estNumerique(cle) ? 'nombre' : cle === 'unite' ? 'unite' : 'texte',
  direction: cle === 'formule' ? 'ltr' : undefined,
  calculee: cle === 'quantite' ? true : undefined,
  invalide: 'metre.nombreInvalide',
  lire: (r: Rangee) => texteStocke(r.noeud, cle),
  refus: (vue: VueGrille, r: Rangee) => refusMetre(vue, r, cle),
  afficher: (vue: VueGrille, r: Rangee) => affichageCellule(vue, r, cle),
  aEditer: estNumerique(cle) ? texteAEditer : undefined,
  propositions: cle === 'unite' ? propositionsUnites : undefined,
}));

function classeDeNiveau(l: Rangee): string {
  const n = l.noeud;
  if (n.type === 'lot') return l.profondeur === 0 ? 'niveau-lot' : 'niveau-sous-lot';
  if (n.type === 'poste') return 'niveau-poste';
  return n.deduction ? 'niveau-ligne deduction' : 'niveau-ligne';
}

export const RENDU_METRE: RenduLignes<Rangee, VueGrille> = {
  idDe: (r) => r.id,
  classe: classeDeNiveau,
  attributs: (vue, r) => ({
    'aria-level': r.profondeur + 1,
    'aria-expanded': r.enfants > 0 ? !vue.replies.has(r.id) : undefined,
    'data-id': r.noeud.id,
    'data-type': r.noeud.type,
  }),
  avant: (vue, r, col) => {
    if (col !== 'designation') return null;
    const replie = vue.replies.has(r.id);
    return (
      <span className="retrait" style={{ paddingInlineStart: r.profondeur * 16 }}>
        {r.enfants > 0 ? (
          <button
            type="button"
            tabIndex={-1}
            className="bouton-repli"
            aria-expanded={!replie}
            aria-label={vue.t(replie ? 'metre.deplier' : 'metre.replier')}
            data-infobulle={vue.t(replie ? 'metre.deplier' : 'metre.replier')}
            onMouseDown={(e) => e.preventDefault()}
            onClick={(e) => {
              e.stopPropagation();
              vue.basculerRepli(r.noeud.id);
            }}
          >
            {replie ? '▸' : '▾'}
          </button>
        ) : (
          <span className="place-repli" />
        )}
      </span>
    );
  },
  apres: (vue, r, col) => {
    if (col !== 'designation') return null;
    const n = r.noeud;
    const comptes = r.comptes;
    return (
      <>
        {n.type === 'lot' && <span className="compte-sous">{vue.t('metre.comptes.postes', { count: comptes?.postes ?? 0 })}</span>}
        {n.type === 'poste' && (comptes?.lignes ?? 0) > 0 && (
          <span className="compte-sous">{vue.t('metre.comptes.lignes', { count: comptes?.lignes ?? 0 })}</span>
        )}
        {/* The diagnostics of this poste show here once they are computed. */}
        {n.type === 'poste' && <span className="emplacement-diagnostics" />}
      </>
    );
  },
};

export const COLONNE_METRE = Object.fromEntries(COLONNES_METRE.map((c) => [c.cle, c])) as Record<
  Colonne,
  DefinitionColonne<Rangee, VueGrille, Colonne>
>;
