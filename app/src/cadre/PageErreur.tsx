// What a screen that failed to render shows; the rest of the application keeps working.
import { Component, useState, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { demanderReinitialisation, reinitialiserMaintenant } from './reinitialisation';
import { estErreurDuMoteur } from '../engine/erreurs';
import { texteDErreur } from '../i18n/formuler';

function rapport(t: (k: string) => string, erreur: Error): string {
  const lignes = [
    `${t('erreur.message')} : ${erreur.message}`,
    // The engine's code tells support which error it was in any interface language.
    ...(estErreurDuMoteur(erreur) && erreur.code ? [`code : ${erreur.code} ${JSON.stringify(erreur.parametres)}`] : []),
    `${t('erreur.page')} : ${location.pathname}`,
    `${t('erreur.date')} : ${new Date().toISOString()}`,
    `${t('erreur.navigateur')} : ${navigator.userAgent}`,
  ];
  return erreur.stack ? `${lignes.join('\n')}\n\n${erreur.stack}` : lignes.join('\n');
}

export function PageErreur({ erreur, pleinEcran, reessayer }: { erreur: Error; pleinEcran?: boolean; reessayer: () => void }) {
  const { t } = useTranslation();
  const [copie, setCopie] = useState(false);
  const copier = async () => {
    try {
      await navigator.clipboard.writeText(rapport(t, erreur));
      setCopie(true);
      setTimeout(() => setCopie(false), 2000);
    } catch {
      /* a failed copy is ignored */
    }
  };
  const reinitialiser = () => {
    if (!demanderReinitialisation()) reinitialiserMaintenant();
    location.assign('/affaires');
  };
  return (
    <section className={`page-erreur ${pleinEcran ? 'plein-ecran' : ''}`} role="alert">
      <h1>{t('erreur.titre')}</h1>
      <p>{pleinEcran ? t('erreur.application') : t('erreur.ecran')}</p>
      <div className="boutons">
        <button type="button" className="bouton-principal" onClick={reessayer}>
          {t('erreur.reessayer')}
        </button>
        {!pleinEcran && (
          <button type="button" onClick={() => location.assign('/affaires')}>
            {t('erreur.accueil')}
          </button>
        )}
        <button type="button" onClick={() => location.reload()}>
          {t('erreur.recharger')}
        </button>
      </div>
      {pleinEcran && (
        <>
          <p>{t('erreur.reinitialiserTexte')}</p>
          <button type="button" onClick={reinitialiser}>
            {t('erreur.reinitialiser')}
          </button>
        </>
      )}
      <details>
        <summary>{t('erreur.details')}</summary>
        <p>{t('erreur.detailsTexte')}</p>
        <pre dir="auto">{texteDErreur(t, erreur)}</pre>
        <button type="button" onClick={copier}>
          {copie ? t('commun.copie') : t('erreur.copierDetail')}
        </button>
      </details>
      {pleinEcran && <a href="/affaires">{t('erreur.accueil')}</a>}
    </section>
  );
}

export class FrontiereErreur extends Component<{ children: ReactNode; pleinEcran?: boolean; cle?: string }, { erreur: Error | null }> {
  state = { erreur: null as Error | null };
  static getDerivedStateFromError(erreur: Error) {
    return { erreur };
  }
  componentDidCatch(erreur: Error, info: ErrorInfo) {
    console.error('[ovrelia] écran en erreur', erreur, info.componentStack);
  }
  componentDidUpdate(avant: { cle?: string }) {
    if (avant.cle !== this.props.cle && this.state.erreur) this.setState({ erreur: null });
  }
  render() {
    if (this.state.erreur) {
      return <PageErreur erreur={this.state.erreur} pleinEcran={this.props.pleinEcran} reessayer={() => this.setState({ erreur: null })} />;
    }
    return this.props.children;
  }
}
