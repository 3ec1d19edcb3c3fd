// The selected statement as a grid: lot rows, then per poste its contract
// quantity and price, the previous cumulative, the cumulative (typed in
// draft, as a quantity or a percentage of the contract), its warnings and the
// period's quantity and amount. Every figure is the engine's.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { nombreSaisi } from '../engine/core';
import type { LigneSituation, ModeCumul, OngletSituation, VueSituations } from '../engine/execution';
import { useApplication } from '../cadre/contexte';
import { Grille } from '../grille/Grille';
import type { Affichage, ContexteGrille, DefinitionColonne, OptionColonne } from '../grille/colonnes';
import type { RenduLignes } from '../grille/Ligne';
import { traductionsRetenues } from '../grille/traductions-retenues';
import { usePiloteListe } from '../grille/usePiloteListe';
import { formaterDecimal, formaterMontantImprime, formaterQuantite, texteAEditer } from '../format';

type Colonne =
  'code' | 'designation' | 'unite' | 'quantite' | 'pu' | 'precedent' | 'cumul' | 'mode' | 'alertes' | 'periode' | 'montantPeriode';

interface Contexte extends ContexteGrille {
  vue: VueSituations;
  situation: OngletSituation;
  modes: Record<string, ModeCumul>;
}

const LARGEURS: Record<Colonne, string> = {
  code: '56px',
  designation: 'minmax(120px, 1fr)',
  unite: '40px',
  quantite: '72px',
  pu: '88px',
  precedent: '72px',
  cumul: '84px',
  mode: '48px',
  alertes: '28px',
  periode: '72px',
  montantPeriode: '104px',
};

const enBrouillon = (ctx: Contexte) => ctx.situation.statut === 'brouillon';
const modeDe = (ctx: Contexte, id: string): ModeCumul => ctx.vue.saisies[id]?.mode ?? ctx.modes[id] ?? 'quantite';

function afficher(ctx: Contexte, l: LigneSituation, col: Colonne): Affichage {
  const { t, langue, vue } = ctx;
  const vide: Affichage = { contenu: '', genre: 'vide' };
  if (col === 'code') return { contenu: l.code, genre: 'calcule' };
  if (col === 'designation') {
    const texte = l.type === 'poste' && l.localisation ? `${l.designation} — ${l.localisation}` : l.designation;
    return { contenu: texte, genre: 'calcule', infobulle: texte };
  }
  if (l.type === 'lot') return vide;
  const r = vue.resultat?.postes[l.id];
  // Figures only in this dense grid: the currency is the panel's and the print's.
  const montant = (x: string) => formaterMontantImprime(x, vue.decimales, langue);
  switch (col) {
    case 'unite':
      return { contenu: l.unite, genre: 'calcule' };
    case 'quantite':
      return { contenu: l.quantite === null ? '' : formaterQuantite(l.quantite, langue), genre: 'calcule' };
    case 'pu':
      return { contenu: l.pu === null ? '' : montant(l.pu), genre: 'calcule' };
    case 'precedent': {
      const p = vue.precedents[l.id];
      return { contenu: p === undefined || p === '0' ? '' : formaterQuantite(p, langue), genre: 'calcule' };
    }
    case 'cumul': {
      const saisie = ctx.vue.saisies[l.id];
      if (enBrouillon(ctx)) {
        if (saisie) return { contenu: formaterDecimal(saisie.valeur, langue, 6), genre: 'modifiable' };
        return { contenu: r && r.cumul !== '0' ? formaterQuantite(r.cumul, langue) : '', genre: 'modifiable', classe: 'report' };
      }
      return { contenu: r ? formaterQuantite(r.cumul, langue) : '', genre: 'calcule' };
    }
    case 'mode': {
      const m = modeDe(ctx, l.id);
      return {
        contenu: m === 'pourcent' ? t('situations.pourcent') : l.unite || t('situations.qte'),
        genre: enBrouillon(ctx) ? 'modifiable' : 'calcule',
        infobulle: t('situations.modeAide'),
      };
    }
    case 'alertes': {
      if (!r || r.alertes.length === 0) return vide;
      const texte = r.alertes.map((a) => t(`situations.alertes.${a}`)).join(' · ');
      return {
        contenu: (
          <span className="icone-alerte" role="img" aria-label={texte}>
            ⚠
          </span>
        ),
        genre: 'calcule',
        infobulle: texte,
      };
    }
    case 'periode':
      return { contenu: r && r.periode !== '0' ? formaterQuantite(r.periode, langue) : '', genre: 'calcule' };
    case 'montantPeriode':
      return { contenu: r && r.montantPeriode !== '0' ? montant(r.montantPeriode) : '', genre: 'calcule' };
  }
  return vide;
}

const COLONNES: readonly DefinitionColonne<LigneSituation, Contexte, Colonne>[] = (
  ['code', 'designation', 'unite', 'quantite', 'pu', 'precedent', 'cumul', 'mode', 'alertes', 'periode', 'montantPeriode'] as const
).map((cle) => ({
  cle,
  titre: `situations.colonnes.${cle}`,
  aide: `situations.titresColonnes.${cle}`,
  largeur: LARGEURS[cle],
  type: cle === 'mode' ? 'choix' : cle === 'code' || cle === 'designation' || cle === 'unite' || cle === 'alertes' ? 'texte' : 'nombre',
  calculee: cle === 'cumul' || cle === 'mode' ? undefined : true,
  invalide: 'situations.nombrePositif',
  lire: (l: LigneSituation) => (l.type === 'poste' && cle === 'cumul' ? '' : ''),
  refus: (ctx: Contexte, l: LigneSituation) => (l.type === 'poste' && enBrouillon(ctx) && ctx.vue.modifiable ? null : { cle: null }),
  afficher: (ctx: Contexte, l: LigneSituation) => afficher(ctx, l, cle),
  aEditer: cle === 'cumul' ? texteAEditer : undefined,
  options:
    cle === 'mode'
      ? (ctx: Contexte, l: LigneSituation): readonly OptionColonne[] => [
          { valeur: 'quantite', libelle: (l.type === 'poste' && l.unite) || ctx.t('situations.qte') },
          { valeur: 'pourcent', libelle: ctx.t('situations.pourcent') },
        ]
      : undefined,
}));

export function GrilleSituation(p: {
  vue: VueSituations;
  lignes: LigneSituation[];
  situation: OngletSituation;
  saisir: (poste: string, mode: ModeCumul, valeur: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const tRetenue = useMemo(() => traductionsRetenues(t), [t, i18n.language]); // eslint-disable-line react-hooks/exhaustive-deps
  // The mode chosen for a poste that has no entry yet: used when its cumulative is typed.
  const [modes, setModes] = useState<Record<string, ModeCumul>>({});
  const contexte = useMemo<Contexte>(
    () => ({ langue: i18n.language, t: tRetenue, vue: p.vue, situation: p.situation, modes }),
    [i18n.language, tRetenue, p.vue, p.situation, modes],
  );
  // The stored text of each editable cell: the entry's value, the mode.
  const colonnes = useMemo(
    () =>
      COLONNES.map((c) =>
        c.cle === 'cumul'
          ? { ...c, lire: (l: LigneSituation) => p.vue.saisies[l.id]?.valeur ?? '' }
          : c.cle === 'mode'
            ? { ...c, lire: (l: LigneSituation) => modeDe(contexte, l.id) }
            : c,
      ),
    [p.vue.saisies, contexte],
  );
  const rendu = useMemo<RenduLignes<LigneSituation, Contexte>>(
    () => ({
      idDe: (l) => l.id,
      classe: (l) => (l.type === 'lot' ? 'ligne-lot' : 'ligne-poste'),
      attributs: (_ctx, l) => ({ 'data-id': l.id, 'data-code': l.code }),
    }),
    [],
  );
  const grille = usePiloteListe<LigneSituation, Contexte, Colonne>({
    rangees: p.lignes,
    idDe: (l) => l.id,
    colonnes,
    contexte,
    lectureSeule: !p.vue.modifiable || p.situation.statut !== 'brouillon',
    lecteurs: { nombre: (texte) => nombreSaisi(moteur, texte) },
    colonneInitiale: 'cumul',
    ecrire: (l, col, valeur) => {
      if (col === 'cumul') p.saisir(l.id, modeDe(contexte, l.id), valeur);
      if (col === 'mode') {
        const m = valeur as ModeCumul;
        const saisie = p.vue.saisies[l.id];
        if (saisie) p.saisir(l.id, m, saisie.valeur);
        else setModes((x) => ({ ...x, [l.id]: m }));
      }
    },
  });
  return (
    <Grille
      refGrille={grille.grilleRef}
      classe="grille-situation"
      libelle={t('situations.grille')}
      colonnes={colonnes}
      contexte={contexte}
      rendu={rendu}
      hauteurLigne={30}
      total={p.lignes.length}
      rangees={(debut, fin) => p.lignes.slice(debut, fin)}
      lectureSeule={!p.vue.modifiable || p.situation.statut !== 'brouillon'}
      pilote={grille.pilote}
      indexSelection={grille.indexSelection}
      edition={grille.edition}
      rangeeEdition={grille.rangeeEdition}
    />
  );
}
