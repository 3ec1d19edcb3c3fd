// The affaire's progress statements (the `situations` section): the contract
// amount and the settings, the revision formula, one tab per statement, the
// selected statement's grid and its side panel. Every rule is the engine's.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from '@tanstack/react-router';
import { useConfirmation } from '../cadre/Confirmation';
import { useApplication } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import {
  changerStatutSituation,
  fixerFormule,
  lignesSituations,
  modifierReglage,
  modifierSituation,
  nouvelleSituation,
  saisirCumul,
  SOURCES_EXECUTION,
  supprimerDerniereSituation,
  vueSituations,
  type ChampReglage,
} from '../engine/execution';
import { useMagasins } from '../engine/use-magasin';
import { formaterMontant } from '../format';
import { BandeFormule } from './BandeFormule';
import { ChampPourcent } from './ChampPourcent';
import { GrilleSituation } from './GrilleSituation';
import { PanneauSituation } from './PanneauSituation';
import '../documents/dqe.css';
import './execution.css';

const REGLAGES: { champ: ChampReglage; cle: string }[] = [
  { champ: 'avance', cle: 'avance' },
  { champ: 'tauxRemboursement', cle: 'remboursement' },
  { champ: 'tauxRetenue', cle: 'retenue' },
];

export function EcranSituations({ affaireId }: ProprietesSection) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const confirmer = useConfirmation();
  const naviguer = useNavigate();
  const langue = i18n.language;
  const [choisie, setChoisie] = useState<string | null>(null);
  const vue = useMagasins(espace, SOURCES_EXECUTION, (e) => vueSituations(e, affaireId, choisie));
  const lignes = useMagasins(espace, SOURCES_EXECUTION, (e) => lignesSituations(e, affaireId));

  if (!vue.ouverte) {
    return (
      <div className="etat-vide">
        <p>{t('situations.fermee')}</p>
      </div>
    );
  }
  const situation = vue.situations.find((s) => s.id === vue.choisie) ?? null;
  const derniere = vue.situations.at(-1);
  const brouillonOuvert = derniere?.statut === 'brouillon';
  const creer = () => {
    const id = nouvelleSituation(espace, affaireId, new Date().toISOString().slice(0, 10));
    if (id) setChoisie(id);
  };
  const supprimer = async () => {
    if (!situation) return;
    const ok = await confirmer({
      titre: t('situations.supprimerTitre', { numero: situation.numero }),
      message: t('situations.supprimerMessage'),
      confirmer: t('situations.supprimer'),
      ton: 'danger',
    });
    if (ok && supprimerDerniereSituation(espace, affaireId)) setChoisie(null);
  };
  const verrou = !vue.modifiable ? t('moteur.codes.espace.lectureSeule') : vue.verrouillee ? t('situations.verrouillee') : null;

  return (
    <div className="ecran-situations">
      <div className="bande-totaux" role="group" aria-label={t('affaire.sections.situations.titre')}>
        <div className="total">
          <span className="etiquette-total">{t('situations.marcheHt')}</span>
          <strong className="montant" data-testid="marche-ht">
            {vue.marche === null ? '—' : formaterMontant(vue.marche, { code: vue.devise, decimales: Math.min(vue.decimales, 2) }, langue)}
          </strong>
        </div>
        {situation && vue.resultat && (
          <div className="total">
            <span className="etiquette-total">
              {t('situations.onglet', { numero: situation.numero })} · {t('situations.recap.net')}
            </span>
            <strong className="montant" data-testid="net-bande">
              {formaterMontant(vue.resultat.netAPayer, { code: vue.devise, decimales: Math.min(vue.decimales, 2) }, langue)}
            </strong>
          </div>
        )}
        {REGLAGES.map(({ champ, cle }) => (
          <ChampPourcent
            key={champ}
            id={`reglage-${champ}`}
            libelle={t(`situations.${cle}`)}
            unite={t(`situations.${cle}Unite`)}
            aide={t(`situations.${cle}Aide`)}
            valeur={vue.reglages[champ] ?? ''}
            desactive={verrou}
            enregistrer={(valeur) => modifierReglage(espace, affaireId, champ, valeur)}
          />
        ))}
      </div>
      <BandeFormule vue={vue} fixer={(f) => fixerFormule(espace, affaireId, f)} />
      <div className="onglets-situations" role="tablist" aria-label={t('affaire.sections.situations.titre')}>
        {vue.situations.map((s) => (
          <button
            key={s.id}
            type="button"
            role="tab"
            aria-selected={s.id === vue.choisie}
            className={s.id === vue.choisie ? 'onglet-actif' : undefined}
            onClick={() => setChoisie(s.id)}
          >
            {t('situations.onglet', { numero: s.numero })}{' '}
            <span className={`badge statut-${s.statut}`}>{t(`situations.statuts.${s.statut}`)}</span>
          </button>
        ))}
        <button
          type="button"
          className="bouton-principal"
          disabled={!vue.peutCreer || !vue.modifiable}
          data-infobulle={
            brouillonOuvert
              ? t('situations.nouvelleBrouillon')
              : vue.marche === null
                ? t('situations.marcheInconnu')
                : t('situations.nouvelleAide')
          }
          onClick={creer}
        >
          {t('situations.nouvelle')}
        </button>
      </div>
      {!situation ? (
        <div className="etat-vide">
          <h2>{t('situations.aucune')}</h2>
          <p>{vue.marche === null ? t('situations.marcheInconnu') : t('situations.aucuneTexte')}</p>
        </div>
      ) : (
        <div className="corps-situation">
          <div className="cadre-grille-situation">
            <GrilleSituation
              key={situation.id}
              vue={vue}
              lignes={lignes}
              situation={situation}
              saisir={(poste, mode, valeur) => saisirCumul(espace, affaireId, situation.id, poste, mode, valeur)}
            />
          </div>
          <PanneauSituation
            vue={vue}
            situation={situation}
            modifier={(champs) => modifierSituation(espace, affaireId, situation.id, champs)}
            changerStatut={(statut) => changerStatutSituation(espace, affaireId, situation.id, statut)}
            supprimer={() => void supprimer()}
            imprimer={() =>
              void naviguer({ to: '/impression/$affaireId/situation/$situationId', params: { affaireId, situationId: situation.id } })
            }
          />
        </div>
      )}
    </div>
  );
}
