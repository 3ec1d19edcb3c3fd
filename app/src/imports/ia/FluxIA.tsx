// The AI flow of the import dialog: the file uploaded to the service (or a
// recent job resumed), the analysis followed block by block, then the same
// review as the rules' proposal. Leaving the flow stops the polling.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { analyserBordereau, type BordereauAnalyse, type ModeImport, type Proposition, type AnalyseBordereau } from '../../engine/imports';
import { RevueProposition } from '../RevueProposition';
import {
  ErreurImportIa,
  noterDerniereAnalyse,
  oublierDerniereAnalyse,
  suivreImport,
  televerserImport,
  type TravailImport,
} from './service-import';

type EtatFlux =
  | { etat: 'envoi' }
  | { etat: 'analyse'; fait: number; total: number }
  | { etat: 'revue'; bordereau: BordereauAnalyse }
  | { etat: 'erreur'; code: string; detail: string | null };

export const CODES_ERREUR_IA = [
  'reseau',
  'non_connecte',
  'occupe',
  'fichier_trop_gros',
  'format_xls',
  'format_inconnu',
  'ia_refus',
  'ia_tronquee',
  'ia_definitive',
  'ia_reessayer',
  'interne',
  'annule',
] as const;

export function FluxIA(p: {
  affaireId: string;
  metreNonVide: boolean;
  modeInitial: ModeImport;
  /** A chosen file, or a resumed job with its file name. */
  source: { fichier: { nom: string; octets: Uint8Array } } | { reprise: { id: string; nom: string } };
  precedent: () => void;
  fermer: () => void;
}) {
  const { t } = useTranslation();
  const { espace, service } = useApplication();
  const [flux, setFlux] = useState<EtatFlux>(() => ('fichier' in p.source ? { etat: 'envoi' } : { etat: 'analyse', fait: 0, total: 0 }));
  const nom = 'fichier' in p.source ? p.source.fichier.nom : p.source.reprise.nom;

  useEffect(() => {
    let annule = false;
    const source = p.source;
    void (async () => {
      try {
        let id: string;
        if ('fichier' in source) {
          id = await televerserImport(service, source.fichier);
          if (annule) return;
          noterDerniereAnalyse(id, source.fichier.nom);
        } else {
          id = source.reprise.id;
        }
        setFlux({ etat: 'analyse', fait: 0, total: 0 });
        const travail = await suivreImport<Proposition>(
          service,
          id,
          (x: TravailImport<Proposition>) => {
            if (!annule && x.etat === 'en_cours') setFlux({ etat: 'analyse', fait: x.avancement.fait, total: x.avancement.total });
          },
          () => annule,
        );
        if (annule) return;
        if (!travail.resultat || !travail.analyse) throw new ErreurImportIa('interne');
        let feuilles: BordereauAnalyse['feuilles'] = [];
        let format = 'pdf';
        if ('fichier' in source) {
          // The sheets read here give the review its column choice; without them it works all the same.
          try {
            const lu = analyserBordereau(espace, source.fichier.octets);
            feuilles = lu.feuilles;
            format = lu.format;
          } catch {
            /* a PDF, or a file the page cannot read */
          }
        }
        setFlux({
          etat: 'revue',
          bordereau: { format, feuilles, analyse: travail.analyse as AnalyseBordereau, proposition: travail.resultat },
        });
      } catch (e) {
        if (annule) return;
        const x = e instanceof ErreurImportIa ? e : new ErreurImportIa('interne');
        if (x.code !== 'annule') setFlux({ etat: 'erreur', code: x.code, detail: x.detail });
      }
    })();
    return () => {
      annule = true;
    };
  }, [espace, service, p.source]);

  if (flux.etat === 'revue') {
    return (
      <RevueProposition
        affaireId={p.affaireId}
        fichier={'fichier' in p.source ? p.source.fichier.octets : new Uint8Array(0)}
        analyse={flux.bordereau}
        metreNonVide={p.metreNonVide}
        modeInitial={p.modeInitial}
        precedent={p.precedent}
        fermer={p.fermer}
        apresImport={oublierDerniereAnalyse}
      />
    );
  }
  const code = flux.etat === 'erreur' ? ((CODES_ERREUR_IA as readonly string[]).includes(flux.code) ? flux.code : 'interne') : null;
  return (
    <div className="flux-ia">
      {flux.etat === 'erreur' ? (
        <div role="alert" className="erreur-ia">
          <p className="erreur">{t(`imports.ia.erreurs.${code}`)}</p>
          {flux.detail && <pre className="detail-erreur">{flux.detail}</pre>}
        </div>
      ) : (
        <div className="attente-ia" aria-live="polite">
          <span className="sablier" aria-hidden="true" />
          <p>
            {flux.etat === 'envoi'
              ? t('imports.ia.envoi')
              : flux.total > 0
                ? t('imports.ia.progression', { fait: flux.fait, total: flux.total })
                : t('imports.ia.analyse')}
          </p>
          {flux.etat === 'analyse' && (
            <progress max={flux.total || 1} value={flux.total ? flux.fait : undefined} aria-label={t('imports.ia.analyse')} />
          )}
          <p className="nom-fichier">{nom}</p>
          <p className="indice">{t('imports.ia.patience')}</p>
        </div>
      )}
      <div className="boutons">
        <button type="button" onClick={p.precedent}>
          {t('imports.precedent')}
        </button>
        <button type="button" onClick={p.fermer}>
          {t('imports.annuler')}
        </button>
      </div>
    </div>
  );
}
