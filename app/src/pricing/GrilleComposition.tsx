// A poste's composition as an editable grid: resource, quantity and loss
// typed, the amount computed by the engine. Every edit is a copy-on-write
// step of the poste (the library's ouvrage is never touched).
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { nombreSaisi } from '../engine/core';
import type { LigneEvaluee, RessourceListee } from '../engine/pricing';
import { useApplication } from '../cadre/contexte';
import { Grille } from '../grille/Grille';
import type { Affichage, ContexteGrille, DefinitionColonne, OptionColonne } from '../grille/colonnes';
import type { RenduLignes } from '../grille/Ligne';
import { traductionsRetenues } from '../grille/traductions-retenues';
import { usePiloteListe } from '../grille/usePiloteListe';
import { formaterArgent, formaterDecimal, formaterPourcentage, formaterQuantite, texteAEditer } from '../format';

export type ColonneComposition = 'ressource' | 'quantite' | 'perte' | 'montant';

interface ContexteComposition extends ContexteGrille {
  devise: string;
  ressources: readonly OptionColonne[];
}

const LARGEURS: Record<ColonneComposition, string> = {
  ressource: 'minmax(180px, 1fr)',
  quantite: '96px',
  perte: '72px',
  montant: '120px',
};

function afficherMontant(ctx: ContexteComposition, l: LigneEvaluee): Affichage {
  const { t, langue } = ctx;
  if (l.erreur || l.montant === null) {
    const cle = !l.ligne.ressourceId ? 'ressource_manquante' : (l.erreur ?? 'prix_manquant');
    return {
      contenu: (
        <span className="icone-alerte" role="img" aria-label={t(`prix.erreursLigne.${cle}`)}>
          ⚠
        </span>
      ),
      genre: 'calcule',
      infobulle: t(`prix.erreursLigne.${cle}`),
      classe: 'ligne-en-erreur',
    };
  }
  return {
    contenu: formaterArgent(l.montant, ctx.devise, langue),
    genre: 'calcule',
    infobulle: t('prix.composition.produit', {
      quantite: formaterDecimal(l.ligne.quantite || '0', langue, 6),
      perte: formaterDecimal(l.ligne.perte || '0', langue, 4),
      prix: formaterDecimal(l.prix ?? '0', langue, 6),
    }),
    detail: t(l.prixPropre ? 'prix.composition.prixPropre' : 'prix.composition.prixBibliotheque'),
  };
}

function afficher(ctx: ContexteComposition, l: LigneEvaluee, col: ColonneComposition): Affichage {
  const { t, langue } = ctx;
  switch (col) {
    case 'ressource':
      return l.ressource
        ? {
            contenu: l.ressource.designation || l.ressource.code,
            genre: 'modifiable',
            infobulle: `${l.ressource.code} · ${l.ressource.unite}`,
          }
        : { contenu: <span className="indication">{t('prix.composition.choisirRessource')}</span>, genre: 'modifiable' };
    case 'quantite':
      return {
        contenu: l.ligne.quantite ? `${formaterQuantite(l.ligne.quantite, langue)} ${l.ressource?.unite ?? ''}` : '',
        genre: 'modifiable',
        infobulle: l.ligne.equipe ? t('prix.composition.equipe') : undefined,
      };
    case 'perte':
      return l.ligne.perte
        ? { contenu: formaterPourcentage(l.ligne.perte, langue, 4), genre: 'modifiable' }
        : {
            contenu: (
              <span className="indication" dir="ltr">
                {t('prix.composition.perteIndication')}
              </span>
            ),
            genre: 'modifiable',
          };
    case 'montant':
      return afficherMontant(ctx, l);
  }
}

const lire = (l: LigneEvaluee, col: ColonneComposition): string =>
  col === 'ressource'
    ? (l.ligne.ressourceId ?? '')
    : col === 'quantite'
      ? l.ligne.quantite
      : col === 'perte'
        ? l.ligne.perte
        : (l.montant ?? '');

export const COLONNES_COMPOSITION: readonly DefinitionColonne<LigneEvaluee, ContexteComposition, ColonneComposition>[] = (
  ['ressource', 'quantite', 'perte', 'montant'] as const
).map((cle) => ({
  cle,
  titre: `prix.composition.colonnes.${cle}`,
  aide: `prix.composition.titresColonnes.${cle}`,
  largeur: LARGEURS[cle],
  type: cle === 'ressource' ? 'recherche' : 'nombre',
  calculee: cle === 'montant' ? true : undefined,
  invalide: cle === 'ressource' ? 'prix.composition.choisirDansListe' : 'prix.nombreInvalide',
  lire: (l: LigneEvaluee) => lire(l, cle),
  // Lines computed from the crew keep their resource and quantity.
  refus: (_ctx: ContexteComposition, l: LigneEvaluee) =>
    cle === 'montant' || (l.ligne.equipe && (cle === 'ressource' || cle === 'quantite')) ? { cle: null } : null,
  afficher: (ctx: ContexteComposition, l: LigneEvaluee) => afficher(ctx, l, cle),
  aEditer: cle === 'ressource' ? undefined : texteAEditer,
  options: cle === 'ressource' ? (ctx: ContexteComposition) => ctx.ressources : undefined,
}));

const RENDU: RenduLignes<LigneEvaluee, ContexteComposition> = {
  idDe: (l) => l.ligne.id,
  attributs: (_ctx, l) => ({ 'data-id': l.ligne.id }),
};

export function useGrilleComposition(p: {
  lignes: readonly LigneEvaluee[];
  ressources: readonly RessourceListee[];
  devise: string;
  lectureSeule: boolean;
  modifier: (ligne: string, champs: Record<string, string>) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const tRetenue = useMemo(() => traductionsRetenues(t), [t, i18n.language]); // eslint-disable-line react-hooks/exhaustive-deps
  const options = useMemo(
    () =>
      p.ressources.map((r) => ({ valeur: r.id, libelle: r.designation || r.code, detail: [r.code, r.unite].filter(Boolean).join(' · ') })),
    [p.ressources],
  );
  const contexte = useMemo(
    () => ({ langue: i18n.language, t: tRetenue, devise: p.devise, ressources: options }),
    [i18n.language, tRetenue, p.devise, options],
  );
  const grille = usePiloteListe<LigneEvaluee, ContexteComposition, ColonneComposition>({
    rangees: p.lignes,
    idDe: (l) => l.ligne.id,
    colonnes: COLONNES_COMPOSITION,
    contexte,
    lectureSeule: p.lectureSeule,
    lecteurs: { nombre: (texte) => nombreSaisi(moteur, texte) },
    colonneInitiale: 'ressource',
    ecrire: (l, col, valeur) => p.modifier(l.ligne.id, { [col === 'ressource' ? 'ressourceId' : col]: valeur }),
  });
  return { grille, contexte };
}

export function GrilleComposition({
  lignes,
  lectureSeule,
  etat,
}: {
  lignes: readonly LigneEvaluee[];
  lectureSeule: boolean;
  etat: ReturnType<typeof useGrilleComposition>;
}) {
  const { t } = useTranslation();
  const { grille, contexte } = etat;
  return (
    <Grille
      refGrille={grille.grilleRef}
      classe="grille-composition"
      libelle={t('prix.composition.grille')}
      colonnes={COLONNES_COMPOSITION}
      contexte={contexte}
      rendu={RENDU}
      hauteurLigne={30}
      total={lignes.length}
      rangees={(debut, fin) => lignes.slice(debut, fin)}
      lectureSeule={lectureSeule}
      pilote={grille.pilote}
      indexSelection={grille.indexSelection}
      edition={grille.edition}
      rangeeEdition={grille.rangeeEdition}
    />
  );
}
