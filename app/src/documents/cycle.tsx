// The affaire cycle on the page: the status badge, the actions each status
// offers (main ones as buttons, the others in a menu), their confirmation,
// the banner of a locked affaire and the study's progress. The engine says
// which actions exist and performs them; this file words and asks.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from '@tanstack/react-router';
import type { TFunction } from 'i18next';
import { confirmationRemise, etatCycle, executerAction, type ActionOfferte, type EtatCycle } from '../engine/documents';
import { vueDiagnostics } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import type { EspaceDeTravail, NomMagasin } from '../engine/espace';
import { dateMoyenne, formaterMontant } from '../format';
import { formulerDiagnostic } from '../i18n/formuler';
import { useConfirmation } from '../cadre/Confirmation';
import { useApplication, useSynchro } from '../cadre/contexte';
import './cycle.css';

export const SOURCES_CYCLE: readonly NomMagasin[] = ['affaires', 'metre', 'prix', 'ressources', 'parametres', 'versions'];

export function useEtatCycle(affaireId: string): EtatCycle | null {
  const { espace } = useApplication();
  return useMagasins(espace, SOURCES_CYCLE, (e) => etatCycle(e, affaireId));
}

/** The warnings of the submission's confirmation, in the order they are read. */
export function avertissementsRemise(t: TFunction, espace: EspaceDeTravail, affaireId: string, langue: string) {
  const c = confirmationRemise(espace, affaireId, new Date().toISOString());
  const total = c.totalHt === null ? '—' : formaterMontant(c.totalHt, { code: c.devise, decimales: Math.min(c.decimales, 2) }, langue);
  const details: string[] = [];
  if (c.dqe === 'calcule' && c.incomplets > 0) details.push(t('cycle.avertissements.incomplets', { count: c.incomplets }));
  if (c.dqe === 'absent') details.push(t('cycle.avertissements.sansMetre'));
  if (c.dqe === 'incalculable') details.push(t('cycle.avertissements.incalculable'));
  if (c.installationVide) details.push(t('cycle.avertissements.installation'));
  if (c.prixAnciens > 0) details.push(t('cycle.avertissements.prixAnciens', { count: c.prixAnciens }));
  if (c.points.postes > 0) {
    details.push(t('cycle.avertissements.points', { count: c.points.postes }));
    for (const p of c.points.liste) {
      const nom = [p.code, p.designation].filter((x) => x.trim() !== '').join(' ') || t('cycle.sansNom');
      details.push(`${nom} : ${p.diagnostics.map((d) => formulerDiagnostic(t, d, langue)).join(' · ')}`);
    }
    if (c.points.autres > 0) details.push(t('cycle.etAutres', { count: c.points.autres }));
  }
  return { total, details };
}

/** Asks the confirmation of an action, then performs it. */
export function useDemanderAction(affaireId: string) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const confirmer = useConfirmation();
  return async (a: ActionOfferte) => {
    let message: string;
    let details: string[] | undefined;
    if (a.action === 'remettre') {
      const r = avertissementsRemise(t, espace, affaireId, i18n.language);
      message = t('cycle.messages.remettre', { total: r.total });
      details = r.details;
    } else {
      const cle = a.prix === 'liberer' ? `${a.action}Liberer` : a.action;
      message = t(`cycle.messages.${cle}`);
    }
    const ok = await confirmer({
      titre: t(`cycle.titres.${a.action}`),
      message,
      details,
      note: t('cycle.note'),
      confirmer: t(`cycle.actions.${a.action}`),
      ton: 'normal',
    });
    if (ok) executerAction(espace, affaireId, a.action);
  };
}

export function BadgeStatut({ statut, depuis }: { statut: EtatCycle['statut']; depuis: string | null }) {
  const { t, i18n } = useTranslation();
  return (
    <span
      className={`badge statut-${statut}`}
      data-testid="badge-statut"
      data-infobulle={depuis ? t('affaires.depuis', { date: dateMoyenne(depuis, i18n.language) }) : t(`cycle.aides.${statut}`)}
    >
      {t(`affaires.statuts.${statut}`)}
    </span>
  );
}

/** The header's control: badge, main actions, and the menu of the others. */
export function ControleStatut({ affaireId }: { affaireId: string }) {
  const { t } = useTranslation();
  const etat = useEtatCycle(affaireId);
  const { lectureSeule } = useSynchro();
  const demander = useDemanderAction(affaireId);
  const [ouvert, setOuvert] = useState(false);
  const boite = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!ouvert) return;
    const clic = (e: MouseEvent) => {
      if (!boite.current?.contains(e.target as Node)) setOuvert(false);
    };
    const clavier = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOuvert(false);
    };
    document.addEventListener('mousedown', clic);
    document.addEventListener('keydown', clavier);
    return () => {
      document.removeEventListener('mousedown', clic);
      document.removeEventListener('keydown', clavier);
    };
  }, [ouvert]);

  if (!etat) return null;
  const principales = etat.actions.filter((a) => a.principale);
  const autres = etat.actions.filter((a) => !a.principale);
  const aide = (a: ActionOfferte) => (lectureSeule ? t('cycle.lectureSeule') : t(`cycle.aidesActions.${a.action}`));
  return (
    <div className="controle-statut">
      <BadgeStatut statut={etat.statut} depuis={etat.depuis} />
      {principales.map((a) => (
        <button
          key={a.action}
          type="button"
          className="bouton-principal"
          data-action={a.action}
          disabled={lectureSeule}
          data-infobulle={aide(a)}
          onClick={() => void demander(a)}
        >
          {t(`cycle.actions.${a.action}`)}
        </button>
      ))}
      {autres.length > 0 && (
        <div className="menu-actions" ref={boite}>
          <button
            type="button"
            aria-haspopup="menu"
            aria-expanded={ouvert}
            disabled={lectureSeule}
            data-infobulle={lectureSeule ? t('cycle.lectureSeule') : undefined}
            onClick={() => setOuvert((o) => !o)}
          >
            {t('cycle.autres')} ▾
          </button>
          {ouvert && (
            <div className="menu-actions-liste" role="menu">
              {autres.map((a) => (
                <button
                  key={a.action}
                  type="button"
                  role="menuitem"
                  data-action={a.action}
                  onClick={() => {
                    setOuvert(false);
                    void demander(a);
                  }}
                >
                  <span>{t(`cycle.actions.${a.action}`)}</span>
                  <small>{t(`cycle.aidesActions.${a.action}`)}</small>
                </button>
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}

/** Under the header of a locked affaire: since when, why, and the way back to the study. */
export function BandeauStatut({ affaireId }: { affaireId: string }) {
  const { t, i18n } = useTranslation();
  const etat = useEtatCycle(affaireId);
  const { lectureSeule } = useSynchro();
  const demander = useDemanderAction(affaireId);
  if (!etat || etat.statut === 'brouillon') return null;
  const statut = t(`affaires.statuts.${etat.statut}`);
  return (
    <div className={`bandeau-statut statut-${etat.statut}`} role="status" data-testid="bandeau-statut">
      <strong>{etat.depuis ? t('cycle.bandeauStatut', { statut, date: dateMoyenne(etat.depuis, i18n.language) }) : statut}</strong>
      <span>{t(`cycle.bandeaux.${etat.statut}`)}</span>
      {etat.retour && (
        <button
          type="button"
          data-action={etat.retour.action}
          disabled={lectureSeule}
          data-infobulle={lectureSeule ? t('cycle.lectureSeule') : t(`cycle.aidesActions.${etat.retour.action}`)}
          onClick={() => etat.retour && void demander(etat.retour)}
        >
          {t(`cycle.actions.${etat.retour.action}`)}
        </button>
      )}
    </div>
  );
}

/** "Avancement de l'étude", shown while the affaire is a study. */
export function ProgressionEtude({ affaireId }: { affaireId: string }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const jour = new Date().toISOString().slice(0, 10);
  const etat = useEtatCycle(affaireId);
  const vue = useMagasins(espace, SOURCES_CYCLE, (e) => vueDiagnostics(e, affaireId, `${jour}T00:00:00.000Z`));
  if (!etat || etat.statut !== 'brouillon') return null;
  const p = vue.preparation;
  const lien = (section: 'metre' | 'prix' | 'offre' | 'apercu' | 'bibliotheque', texte: string, fait?: boolean, aide?: string) => (
    <Link
      to="/affaires/$affaireId/$section"
      params={{ affaireId, section }}
      className={`etape-etude ${fait === undefined ? 'alerte' : fait ? 'faite' : 'a-faire'}`}
      data-infobulle={aide}
    >
      {fait !== undefined && <span aria-hidden="true">{fait ? '✓' : '○'}</span>} {texte}
    </Link>
  );
  return (
    <nav className="progression-etude" aria-label={t('cycle.progression.titre')} data-testid="progression-etude">
      <span className="titre-progression">{t('cycle.progression.titre')}</span>
      {p.postes === 0 ? (
        lien('metre', t('cycle.progression.aucunPoste'), false)
      ) : (
        <>
          {lien('metre', t('cycle.progression.metre', { fait: p.mesures, count: p.postes }), p.etapes.metre)}
          {lien('prix', t('cycle.progression.chiffrage', { fait: p.chiffres, count: p.postes }), p.etapes.chiffrage)}
          {lien(
            'prix',
            p.kImpossibles > 0 ? t('cycle.progression.kImpossibles', { count: p.kImpossibles }) : t('cycle.progression.coefficients'),
            p.etapes.coefficients,
          )}
          {lien('offre', p.etapes.offre ? t('cycle.progression.offrePrete') : t('cycle.progression.offreACompleter'), p.etapes.offre)}
          {p.installationVide && lien('metre', t('cycle.progression.installationVide'), undefined, t('cycle.avertissements.installation'))}
          {Object.keys(vue.parPoste).length > 0 &&
            lien('apercu', t('cycle.progression.aVerifier', { count: Object.keys(vue.parPoste).length }))}
          {p.prixAnciens > 0 && lien('bibliotheque', t('cycle.progression.prixAnciens', { count: p.prixAnciens }))}
        </>
      )}
    </nav>
  );
}
