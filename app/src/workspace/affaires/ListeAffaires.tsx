// The affaire list: search, stage filter, list or cards, deadline alerts.
import { Link } from '@tanstack/react-router';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { EntreeListeAffaires } from '../../engine/workspace';
import { useMagasin, useMagasins } from '../../engine/use-magasin';
import { useConfirmation } from '../../cadre/Confirmation';
import { ecrirePreference, lirePreference } from '../../cadre/preferences';
import { useApplication, useSynchro } from '../../cadre/contexte';
import { dateMoyenne, joursRelatifs } from '../../format';
import './affaires.css';
import { BoutonDemonstration } from './BoutonDemonstration';
import { useApresPremierePeinture } from './apres-peinture';
import { EtapeAffaire } from './EtapeAffaire';
import { DialogueSimulation } from '../../pricing/ressources/DialogueSimulation';
import { FormulaireAffaire, type ModeFormulaire } from './FormulaireAffaire';
import { ListeDemarrage } from './ListeDemarrage';
import { MontantAffaire } from './MontantAffaire';
import { correspond } from './recherche';
import { listeAffaires, listeAffairesAvecEtapes, SOURCES_ETAPES, supprimerAffaire } from '../../engine/workspace';
import { nombreDePostes, racinesDesMetres } from '../../engine/takeoff';

// Drawn rather than an emoji: not every system font has one.
function IconeCorbeille() {
  return (
    <svg width="14" height="14" viewBox="0 0 16 16" aria-hidden fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round">
      <path d="M2.5 4h11M6 4V2.5h4V4M4 4l.7 9.5h6.6L12 4M6.8 6.5v5M9.2 6.5v5" />
    </svg>
  );
}

const GROUPES = ['toutes', 'etude', 'attente', 'obtenues', 'closes'] as const;
type Groupe = (typeof GROUPES)[number];

function aujourdhuiUtc(): string {
  return new Date().toISOString().slice(0, 10);
}

export function ListeAffaires() {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const { lectureSeule } = useSynchro();
  const confirmer = useConfirmation();
  const langue = i18n.language;
  const racines = useMagasin(espace, 'metre', (e) => racinesDesMetres(e));
  // The steps of studies need their DQE figures: asked for once the list has been painted.
  const chiffresPrets = useApresPremierePeinture();
  const entrees = useMagasins(espace, chiffresPrets ? SOURCES_ETAPES : ['affaires'], (e) =>
    chiffresPrets ? listeAffairesAvecEtapes(e, aujourdhuiUtc()) : listeAffaires(e, aujourdhuiUtc()),
  );
  const [requete, setRequete] = useState('');
  const [groupe, setGroupe] = useState<Groupe>('toutes');
  const [vue, setVue] = useState<'liste' | 'cartes'>(() => (lirePreference('ovrelia.vueAffaires') === 'cartes' ? 'cartes' : 'liste'));
  const [simulation, setSimulation] = useState(false);
  const [formulaire, setFormulaire] = useState<{ mode: ModeFormulaire; id?: string } | null>(null);

  const comptes = useMemo(() => {
    const c: Record<Groupe, number> = { toutes: entrees.length, etude: 0, attente: 0, obtenues: 0, closes: 0 };
    for (const e of entrees) c[e.groupe]++;
    return c;
  }, [entrees]);
  const visibles = entrees.filter(
    (e) => (groupe === 'toutes' || e.groupe === groupe) && correspond(e.affaire.nom, e.affaire.client, requete),
  );

  const changerVue = (v: 'liste' | 'cartes') => {
    setVue(v);
    ecrirePreference('ovrelia.vueAffaires', v);
  };

  const supprimer = async (e: EntreeListeAffaires) => {
    const postes = nombreDePostes(espace, e.affaire.id);
    const message =
      postes > 0
        ? t('affaires.suppression.avecPostes', { nom: e.affaire.nom, count: postes })
        : t('affaires.suppression.simple', { nom: e.affaire.nom });
    if (await confirmer({ titre: t('affaires.suppression.titre'), message, annulable: false })) supprimerAffaire(espace, e.affaire.id);
  };

  const montant = (e: EntreeListeAffaires) => (
    <MontantAffaire
      affaireId={e.affaire.id}
      devise={e.affaire.devise}
      sansMetre={(racines[e.affaire.id] ?? 0) === 0}
      differe={!chiffresPrets}
    />
  );
  const echeance = (e: EntreeListeAffaires) => {
    if (!e.affaire.dateLimiteRemise) return '—';
    const date = dateMoyenne(e.affaire.dateLimiteRemise, langue);
    if (e.alerte === 'depassee')
      return (
        <>
          {date} <span className="alerte-depassee">{t('affaires.depassee', { quand: joursRelatifs(e.jours ?? -1, langue) })}</span>
        </>
      );
    if (e.alerte === 'proche')
      return (
        <>
          {date} <span className="alerte-proche">{joursRelatifs(e.jours ?? 0, langue)}</span>
        </>
      );
    return date;
  };
  const badge = (e: EntreeListeAffaires) => (
    <span
      className={`badge statut-${e.affaire.statut}`}
      data-infobulle={
        e.depuis
          ? `${t(`affaires.statuts.${e.affaire.statut}`)} · ${t('affaires.depuis', { date: dateMoyenne(e.depuis, langue) })}`
          : t(`affaires.statuts.${e.affaire.statut}`)
      }
    >
      {t(`affaires.statuts.${e.affaire.statut}`)}
    </span>
  );
  const actions = (e: EntreeListeAffaires) =>
    !lectureSeule && (
      <span className="actions">
        <button
          type="button"
          className="bouton-icone"
          aria-label={t('affaires.modifier')}
          data-infobulle={t('affaires.modifier')}
          onClick={() => setFormulaire({ mode: 'modifier', id: e.affaire.id })}
        >
          ✎
        </button>
        <button
          type="button"
          className="bouton-icone"
          aria-label={t('affaires.supprimer')}
          data-infobulle={t('affaires.supprimer')}
          onClick={() => void supprimer(e)}
        >
          <IconeCorbeille />
        </button>
      </span>
    );
  const lien = (e: EntreeListeAffaires) => (
    <Link to="/affaires/$affaireId/$section" params={{ affaireId: e.affaire.id, section: 'apercu' }} dir="auto">
      {e.affaire.nom}
    </Link>
  );

  return (
    <section className="liste-affaires">
      {lectureSeule ? (
        <p className="bandeau-lecture" role="status">
          {t('affaires.lectureSeule')}
        </p>
      ) : (
        <ListeDemarrage ouvrirCreation={() => setFormulaire({ mode: 'creer' })} />
      )}
      <div className="barre-actions">
        <button
          type="button"
          className="bouton-principal"
          disabled={lectureSeule}
          data-infobulle={lectureSeule ? t('affaires.lectureSeule') : t('affaires.nouvelleAide')}
          onClick={() => setFormulaire({ mode: 'creer' })}
        >
          {t('affaires.nouvelle')}
        </button>
        <button
          type="button"
          disabled={lectureSeule}
          data-infobulle={lectureSeule ? t('affaires.lectureSeule') : t('affaires.importerAide')}
          onClick={() => setFormulaire({ mode: 'importer' })}
        >
          {t('affaires.importer')}
        </button>
        {entrees.length > 0 && (
          <button type="button" onClick={() => setSimulation(true)}>
            {t('ressources.simulation.bouton')}
          </button>
        )}
      </div>
      <div className="barre-filtres">
        <input
          type="search"
          placeholder={t('affaires.rechercher')}
          aria-label={t('affaires.rechercher')}
          value={requete}
          onChange={(e) => setRequete(e.target.value)}
        />
        <div role="group" aria-label={t('affaires.filtrer')} className="groupes">
          {GROUPES.map((g) => (
            <button
              key={g}
              type="button"
              aria-pressed={groupe === g}
              data-infobulle={t(`affaires.groupesAides.${g}`)}
              onClick={() => setGroupe(g)}
            >
              {t(`affaires.groupes.${g}`)} <span className="compte">{comptes[g]}</span>
            </button>
          ))}
        </div>
        <div role="group" className="vues">
          <button
            type="button"
            aria-pressed={vue === 'liste'}
            data-infobulle={t('affaires.vueListeAide')}
            onClick={() => changerVue('liste')}
          >
            {t('affaires.vueListe')}
          </button>
          <button
            type="button"
            aria-pressed={vue === 'cartes'}
            data-infobulle={t('affaires.vueCartesAide')}
            onClick={() => changerVue('cartes')}
          >
            {t('affaires.vueCartes')}
          </button>
        </div>
      </div>
      {entrees.length === 0 ? (
        <div className="etat-vide">
          <h2>{t('affaires.vide.titre')}</h2>
          <p>{t('affaires.vide.texte')}</p>
          <div className="boutons">
            <button type="button" className="bouton-principal" disabled={lectureSeule} onClick={() => setFormulaire({ mode: 'creer' })}>
              {t('affaires.nouvelle')}
            </button>
            <BoutonDemonstration />
          </div>
        </div>
      ) : visibles.length === 0 ? (
        <p className="etat-vide">{t('affaires.aucunResultat')}</p>
      ) : vue === 'liste' ? (
        <table className="tableau-affaires">
          <thead>
            <tr>
              {(['nom', 'client', 'statut', 'montant', 'dateLimite', 'modifiee'] as const).map((c) => (
                <th key={c}>{t(`affaires.colonnes.${c}`)}</th>
              ))}
              <th aria-hidden />
            </tr>
          </thead>
          <tbody>
            {visibles.map((e) => (
              <tr key={e.affaire.id} data-testid="ligne-affaire">
                <td>
                  {lien(e)}
                  <EtapeAffaire affaire={e.affaire} etape={e.etape} carte={false} />
                </td>
                <td dir="auto">{e.affaire.client ?? ''}</td>
                <td>{badge(e)}</td>
                <td>{montant(e)}</td>
                <td>{echeance(e)}</td>
                <td>{dateMoyenne(e.affaire.modifieLe, langue)}</td>
                <td>{actions(e)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <div className="cartes-affaires">
          {visibles.map((e) => (
            <article key={e.affaire.id} className="carte-affaire" data-testid="carte-affaire">
              <header>
                {lien(e)} {badge(e)}
              </header>
              {e.affaire.client && <p dir="auto">{e.affaire.client}</p>}
              <p>{montant(e)}</p>
              <EtapeAffaire affaire={e.affaire} etape={e.etape} carte />
              {e.affaire.dateLimiteRemise && <p>{echeance(e)}</p>}
              {actions(e)}
            </article>
          ))}
        </div>
      )}
      {formulaire && (
        <FormulaireAffaire
          mode={formulaire.mode}
          affaire={formulaire.id ? entrees.find((e) => e.affaire.id === formulaire.id)?.affaire : undefined}
          fermer={() => setFormulaire(null)}
        />
      )}
      {simulation && <DialogueSimulation fermer={() => setSimulation(false)} />}
    </section>
  );
}
