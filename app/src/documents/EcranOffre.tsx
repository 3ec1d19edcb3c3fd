// The affaire's `offre` section: the documents to hand in, the submitted
// versions, and the submission itself.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from '@tanstack/react-router';
import { classeurDqe, versionsAffaire } from '../engine/documents';
import { totauxDqe } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { dateMoyenne, formaterMontant } from '../format';
import { texteDErreur } from '../i18n/formuler';
import { useApplication, useSynchro } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import { BadgeStatut, SOURCES_CYCLE, useDemanderAction, useEtatCycle } from './cycle';
import { DialogueComparaison } from './DialogueComparaison';
import { telechargerFichier } from './telecharger';
import './offre.css';

export function EcranOffre({ affaireId }: ProprietesSection) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const { espace } = useApplication();
  const { lectureSeule } = useSynchro();
  const naviguer = useNavigate();
  const totaux = useMagasins(espace, SOURCES_CYCLE, (e) => totauxDqe(e, affaireId));
  const versions = useMagasins(espace, SOURCES_CYCLE, (e) => versionsAffaire(e, affaireId));
  const etat = useEtatCycle(affaireId);
  const demander = useDemanderAction(affaireId);
  const lettresPossibles = langue === 'fr' || langue === 'en';
  const [options, setOptions] = useState({ garde: true, lettres: lettresPossibles, signature: true });
  const [comparer, setComparer] = useState(false);
  const [erreurExport, setErreurExport] = useState<string | null>(null);

  const dqe = totaux.postes > 0;
  const remettre = etat?.actions.find((a) => a.action === 'remettre') ?? null;
  const imprimer = () =>
    void naviguer({
      to: '/impression/$affaireId/dqe',
      params: { affaireId },
      search: { ...options, lettres: options.lettres && lettresPossibles },
    });
  const exporter = () => {
    setErreurExport(null);
    try {
      const aujourdhui = new Date().toISOString().slice(0, 10);
      const c = classeurDqe(espace, affaireId, langue, dateMoyenne(aujourdhui, langue));
      telechargerFichier(c.nom, c.type, c.octets);
    } catch (e) {
      setErreurExport(t('dqe.exportEchec', { message: texteDErreur(t, e) }));
    }
  };
  const caseOption = (cle: 'garde' | 'lettres' | 'signature', desactivee = false) => (
    <label className="choix">
      <input
        type="checkbox"
        checked={options[cle] && !desactivee}
        disabled={desactivee}
        onChange={(e) => setOptions((o) => ({ ...o, [cle]: e.target.checked }))}
      />
      {t(`offre.pieces.${cle}`)}
    </label>
  );

  return (
    <div className="ecran-offre">
      <section className="bloc-offre" aria-labelledby="offre-pieces">
        <h2 id="offre-pieces">{t('offre.pieces.titre')}</h2>
        <p>{t('offre.pieces.texte')}</p>
        {!dqe && <p className="note-offre">{t('offre.pieces.vide')}</p>}
        <div className="cartes-offre">
          <div className="carte-offre">
            <h3>{t('offre.pieces.impression')}</h3>
            {caseOption('garde')}
            {caseOption('lettres', !lettresPossibles)}
            {caseOption('signature')}
            <button type="button" className="bouton-principal" disabled={!dqe} onClick={imprimer}>
              {t('offre.pieces.imprimer')}
            </button>
          </div>
          <div className="carte-offre">
            <h3>{t('offre.pieces.excelTitre')}</h3>
            <p>{t('dqe.excelAide')}</p>
            <button type="button" disabled={!dqe} onClick={exporter}>
              {t('offre.pieces.excel')}
            </button>
          </div>
        </div>
        {erreurExport && (
          <p className="erreur" role="alert">
            {erreurExport}
          </p>
        )}
      </section>

      <section className="bloc-offre" aria-labelledby="offre-versions">
        <h2 id="offre-versions">{t('offre.versions.titre')}</h2>
        <p>{t('offre.versions.texte')}</p>
        <button type="button" disabled={versions.length === 0} onClick={() => setComparer(true)}>
          {t('offre.versions.comparer')}
        </button>
        {versions.length === 0 ? (
          <p className="note-offre">{t('offre.versions.aucune')}</p>
        ) : (
          <table className="table-versions" data-testid="table-versions">
            <thead>
              <tr>
                <th>{t('offre.versions.colonnes.version')}</th>
                <th>{t('offre.versions.colonnes.date')}</th>
                <th className="col-nombre">{t('offre.versions.colonnes.postes')}</th>
                <th className="col-nombre">{t('offre.versions.colonnes.total')}</th>
              </tr>
            </thead>
            <tbody>
              {[...versions].reverse().map((v) => (
                <tr key={v.id}>
                  <td>{t('offre.versions.version', { n: v.numero })}</td>
                  <td>{dateMoyenne(v.date, langue)}</td>
                  <td className="col-nombre">{v.lignes.length}</td>
                  <td className="col-nombre">
                    {formaterMontant(v.totalHt, { code: v.devise, decimales: Math.min(v.decimales, 2) }, langue)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>

      <section className="bloc-offre" aria-labelledby="offre-remise">
        <h2 id="offre-remise">{t('offre.remise.titre')}</h2>
        {etat && <BadgeStatut statut={etat.statut} depuis={etat.depuis} />}
        {remettre ? (
          <>
            <p>{t('offre.remise.texte', { n: versions.length + 1 })}</p>
            <button
              type="button"
              className="bouton-principal"
              data-testid="remettre-offre"
              disabled={lectureSeule}
              data-infobulle={lectureSeule ? t('cycle.lectureSeule') : t('cycle.aidesActions.remettre')}
              onClick={() => void demander(remettre)}
            >
              {t('cycle.actions.remettre')}
            </button>
          </>
        ) : (
          <p>{t('offre.remise.horsEtude')}</p>
        )}
      </section>
      {comparer && <DialogueComparaison affaireId={affaireId} fermer={() => setComparer(false)} />}
    </div>
  );
}
