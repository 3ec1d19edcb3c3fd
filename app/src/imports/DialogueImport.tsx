// The bill import dialog: the way (rules, AI through the service when it
// offers it, manual), the file, then the review of the proposal or the manual
// assistant's columns and preview. Everything is decided by the engine; importing is one
// undo step of the take-off.
import { Link } from '@tanstack/react-router';
import { Suspense, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import { analyserBordereau, lireClasseurAssistant, type BordereauAnalyse, type FeuilleAssistant, type ModeImport } from '../engine/imports';
import { texteDErreur } from '../i18n/formuler';
import { AssistantManuel } from './AssistantManuel';
import { FluxIA } from './ia/FluxIA';
import { magasinReglagesIA } from './ia/reglages-ia';
import { derniereAnalyse, iaDisponible } from './ia/service-import';
import { RevueProposition } from './RevueProposition';
import { EXTENSIONS_PLANS, lecteurPour } from './plans/lecteurs-plans';
import './imports.css';

type Voie = 'regles' | 'ia' | 'manuel' | 'plan';

export interface ProprietesDialogue {
  affaireId: string;
  /** The take-off has content: the mode is then offered (ajouter by default). */
  metreNonVide: boolean;
  fermer: () => void;
}

export function DialogueImport({ affaireId, metreNonVide, fermer }: ProprietesDialogue) {
  const { t } = useTranslation();
  const { espace, service } = useApplication();
  const [voie, setVoie] = useState<Voie>('regles');
  const [ia, setIa] = useState(false);
  const [flux, setFlux] = useState<Parameters<typeof FluxIA>[0]['source'] | null>(null);
  const recente = useMemo(() => (voie === 'ia' && !flux ? derniereAnalyse() : null), [voie, flux]);
  useEffect(() => {
    let actif = true;
    // The user's own provider settings are read from the keyring once per run, here first.
    void magasinReglagesIA().charger();
    void iaDisponible(service).then((d) => actif && setIa(d));
    return () => {
      actif = false;
    };
  }, [service]);
  const [fichier, setFichier] = useState<{ nom: string; octets: Uint8Array } | null>(null);
  const [lecture, setLecture] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const [analyse, setAnalyse] = useState<BordereauAnalyse | null>(null);
  const [feuilles, setFeuilles] = useState<FeuilleAssistant[] | null>(null);
  const [plan, setPlan] = useState(false);
  const mode: ModeImport = metreNonVide ? 'ajouter' : 'remplacer';
  const boite = useRef<HTMLDivElement>(null);
  useEffect(() => boite.current?.querySelector<HTMLElement>('input, button')?.focus(), []);
  useEffect(() => {
    const echap = (e: KeyboardEvent) => e.key === 'Escape' && !e.defaultPrevented && fermer();
    document.addEventListener('keydown', echap);
    return () => document.removeEventListener('keydown', echap);
  }, [fermer]);

  const choisir = async (f: File) => {
    setErreur(null);
    setLecture(true);
    try {
      const octets = new Uint8Array(await f.arrayBuffer());
      setFichier({ nom: f.name, octets });
      if (voie === 'ia') setFlux({ fichier: { nom: f.name, octets } });
      else if (voie === 'plan') {
        // DWG and other drawings are refused here, before any reading.
        if (lecteurPour(f.name)) setPlan(true);
        else setErreur(t(f.name.toLowerCase().endsWith('.dwg') ? 'erreurs.codes.import.dwg' : 'plans.formatInconnu'));
      } else if (voie === 'manuel') setFeuilles(lireClasseurAssistant(espace, octets));
      else setAnalyse(analyserBordereau(espace, octets));
    } catch (e) {
      setErreur(texteDErreur(t, e));
    } finally {
      setLecture(false);
    }
  };
  const retour = () => {
    setPlan(false);
    setFlux(null);
    setAnalyse(null);
    setFeuilles(null);
    setFichier(null);
  };

  const etapes = useMemo(() => (voie === 'manuel' ? ['fichier', 'colonnes', 'apercu'] : ['fichier', 'revue']), [voie]);
  const [etapeManuel, setEtapeManuel] = useState(1);
  const courante = analyse || plan || flux ? 1 : feuilles ? etapeManuel : 0;
  const EcranPlan = plan && fichier ? lecteurPour(fichier.nom)?.ecran : undefined;

  return (
    <div className="fond-modal" onClick={fermer}>
      <div
        ref={boite}
        role="dialog"
        aria-modal="true"
        aria-labelledby="dialogue-import-titre"
        className="dialogue dialogue-import"
        onClick={(e) => e.stopPropagation()}
      >
        <h2 id="dialogue-import-titre">{t('imports.titre')}</h2>
        <ol className="etapes-import">
          {etapes.map((e, i) => (
            <li key={e} aria-current={i === courante ? 'step' : undefined}>
              <span className="numero-etape">{i + 1}</span> {t(`imports.etapes.${e}`)}
            </li>
          ))}
        </ol>
        {!analyse && !feuilles && !plan && !flux && (
          <>
            <fieldset className="voies-import">
              <legend>{t('imports.voie.titre')}</legend>
              {(['regles', 'ia', 'manuel', 'plan'] as const).map((v) => (
                <label key={v} className={`voie-import ${v === 'ia' && !ia ? 'indisponible' : ''}`} aria-disabled={v === 'ia' && !ia}>
                  <input
                    type="radio"
                    name="voie"
                    value={v}
                    checked={voie === v}
                    disabled={v === 'ia' && !ia}
                    onChange={() => {
                      setVoie(v);
                      setErreur(null);
                    }}
                  />
                  <strong>{t(v === 'plan' ? 'plans.voie' : `imports.voie.${v}`)}</strong>
                  <span className="indice">
                    {t(v === 'ia' && !ia ? 'imports.voie.iaIndisponible' : v === 'plan' ? 'plans.voieAide' : `imports.voie.${v}Aide`)}
                  </span>
                  {v === 'ia' && (
                    <Link className="lien-config-ia" to="/parametres/$rubrique" params={{ rubrique: 'ia' }} onClick={fermer}>
                      {t('imports.ia.configurer')}
                    </Link>
                  )}
                </label>
              ))}
            </fieldset>
            {recente && (
              <div className="bandeau-reprise" role="status">
                <strong>{t('imports.ia.recente', { fichier: recente.nomFichier })}</strong>
                <span className="indice">{t('imports.ia.conservee')}</span>
                <button type="button" onClick={() => setFlux({ reprise: { id: recente.id, nom: recente.nomFichier } })}>
                  {t('imports.ia.reprendre')}
                </button>
              </div>
            )}
            <label className="zone-fichier">
              <span>{lecture ? t('imports.lecture') : voie === 'plan' ? t('plans.choisir') : t(`imports.choisir.${voie}`)}</span>
              <input
                type="file"
                accept={
                  voie === 'plan'
                    ? `${EXTENSIONS_PLANS},.dwg`
                    : voie === 'manuel'
                      ? '.xlsx,.xlsm,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'
                      : voie === 'ia'
                        ? '.xlsx,.xlsm,.docx,.pdf,application/pdf'
                        : '.xlsx,.xlsm,.docx'
                }
                onChange={(e) => {
                  const f = e.target.files?.[0];
                  if (f) void choisir(f);
                }}
              />
              {fichier && <span className="nom-fichier">{fichier.nom}</span>}
            </label>
            {erreur && (
              <p className="erreur" role="alert">
                {erreur}
              </p>
            )}
            <div className="boutons">
              <button type="button" onClick={fermer}>
                {t('imports.annuler')}
              </button>
            </div>
          </>
        )}
        {EcranPlan && fichier && (
          <Suspense fallback={<p className="indice">{t('imports.lecture')}</p>}>
            <EcranPlan
              affaireId={affaireId}
              fichier={fichier}
              metreNonVide={metreNonVide}
              modeInitial={mode}
              precedent={retour}
              fermer={fermer}
            />
          </Suspense>
        )}
        {flux && (
          <FluxIA affaireId={affaireId} metreNonVide={metreNonVide} modeInitial={mode} source={flux} precedent={retour} fermer={fermer} />
        )}
        {analyse && fichier && (
          <RevueProposition
            affaireId={affaireId}
            fichier={fichier.octets}
            analyse={analyse}
            metreNonVide={metreNonVide}
            modeInitial={mode}
            precedent={retour}
            fermer={fermer}
          />
        )}
        {feuilles && fichier && (
          <AssistantManuel
            affaireId={affaireId}
            fichier={fichier.octets}
            feuilles={feuilles}
            metreNonVide={metreNonVide}
            modeInitial={mode}
            etape={etapeManuel}
            changerEtape={setEtapeManuel}
            precedent={retour}
            fermer={fermer}
          />
        )}
      </div>
    </div>
  );
}
