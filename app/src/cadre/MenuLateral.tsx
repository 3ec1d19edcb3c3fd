// The side menu: main entries, the affaire's sections, the account menu.
import { Link, useRouterState } from '@tanstack/react-router';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useMagasin } from '../engine/use-magasin';
import { useApplication } from './contexte';
import { MenuCompte } from './MenuCompte';
import { ecrirePreference, lirePreference } from './preferences';
import { etatMagasin } from '../engine/workspace';

const CLE = 'ovrelia.menuReplie';

function champDeSaisie(el: Element | null): boolean {
  return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || (el as HTMLElement).isContentEditable);
}

export function MenuLateral() {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const [replie, setReplie] = useState(() => lirePreference(CLE) === '1');
  const chemin = useRouterState({ select: (s) => s.location.pathname });
  const affaireId = /^\/affaires\/([^/]+)/.exec(chemin)?.[1];
  const affaire = useMagasin(espace, 'affaires', (e) =>
    affaireId
      ? etatMagasin<{ affaires: Record<string, { nom: string }> }>(e, 'affaires').affaires[decodeURIComponent(affaireId)]
      : undefined,
  );

  const basculer = () =>
    setReplie((r) => {
      ecrirePreference(CLE, r ? '0' : '1');
      return !r;
    });

  useEffect(() => {
    const clavier = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === 'b' && !champDeSaisie(document.activeElement)) {
        e.preventDefault();
        basculer();
      }
    };
    document.addEventListener('keydown', clavier);
    return () => document.removeEventListener('keydown', clavier);
  }, []);

  const entree = (vers: string, icone: string, libelle: string, exact = false) => (
    <Link
      to={vers}
      className="entree-menu"
      activeProps={{ className: 'entree-menu actif' }}
      activeOptions={{ exact }}
      data-infobulle={replie ? libelle : undefined}
      aria-label={libelle}
    >
      <span className="icone" aria-hidden>
        {icone}
      </span>
      {!replie && <span className="libelle">{libelle}</span>}
    </Link>
  );

  const section = (s: string, icone: string) => affaireId && entree(`/affaires/${affaireId}/${s}`, icone, t(`affaire.sections.${s}.titre`));

  return (
    <nav className={`menu-lateral ${replie ? 'replie' : ''}`} aria-label="OVRELIA">
      <div className="menu-haut">
        {!replie && (
          <Link to="/affaires" className="logo">
            OVRELIA
          </Link>
        )}
        <button
          type="button"
          className="bouton-icone"
          onClick={basculer}
          aria-label={replie ? t('nav.deplier') : t('nav.replier')}
          data-infobulle={replie ? t('nav.deplier') : t('nav.replier')}
          data-infobulle-raccourci="Ctrl+B"
        >
          {replie ? '»' : '«'}
        </button>
      </div>
      <div className="menu-entrees">
        {entree('/affaires', '▤', t('nav.affaires'), true)}
        {entree('/ressources', '◫', t('nav.ressources'))}
        {entree('/parametres', '⚙', t('nav.parametres'))}
        {affaire && (
          <div className="menu-projet">
            <div className="titre-groupe">{replie ? <hr /> : t('nav.projet')}</div>
            {!replie && (
              <div className="nom-affaire" dir="auto" data-infobulle-tronque="">
                {affaire.nom}
              </div>
            )}
            {section('apercu', '◎')}
            <div className="titre-groupe">{replie ? <hr /> : t('nav.etude')}</div>
            {section('metre', '▦')}
            {section('prix', '¤')}
            {section('dqe', '≡')}
            <div className="titre-groupe">{replie ? <hr /> : t('nav.offre')}</div>
            {section('offre', '✉')}
          </div>
        )}
      </div>
      <MenuCompte replie={replie} />
    </nav>
  );
}
