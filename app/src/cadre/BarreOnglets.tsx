// The bar of open affaire tabs above the content.
import { Link, useNavigate, useRouterState } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import type { Affaire } from '../engine/workspace';
import { useMagasin } from '../engine/use-magasin';
import { useApplication } from './contexte';
import { fermerOnglet, lireOnglets } from './onglets';
import { etatMagasin } from '../engine/workspace';

export function BarreOnglets() {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const naviguer = useNavigate();
  const chemin = useRouterState({ select: (s) => s.location.pathname });
  const ouverte = /^\/affaires\/([^/]+)/.exec(chemin)?.[1];
  const onglets = useMagasin(espace, 'onglets', lireOnglets);
  const affaires = useMagasin(espace, 'affaires', (e) => etatMagasin<{ affaires: Record<string, Affaire> }>(e, 'affaires').affaires);

  const fermer = (id: string) => {
    const suivant = fermerOnglet(espace, id);
    if (id !== ouverte) return;
    if (suivant)
      void naviguer({ to: '/affaires/$affaireId/$section', params: { affaireId: suivant.id, section: suivant.section ?? 'apercu' } });
    else void naviguer({ to: '/affaires' });
  };

  return (
    <nav className="barre-onglets" aria-label={t('onglets.titre')}>
      <Link
        to="/affaires"
        className={`onglet accueil ${ouverte ? '' : 'actif'}`}
        data-infobulle={t('onglets.accueil')}
        aria-label={t('onglets.accueil')}
      >
        ⌂
      </Link>
      {onglets
        .filter((o) => affaires[o.id])
        .map((o) => {
          const nom = affaires[o.id]?.nom || o.titre;
          return (
            <div key={o.id} className={`onglet ${o.id === ouverte ? 'actif' : ''}`}>
              <Link
                to="/affaires/$affaireId/$section"
                params={{ affaireId: o.id, section: o.section ?? 'apercu' }}
                className="titre-onglet"
                aria-current={o.id === ouverte ? 'page' : undefined}
                dir="auto"
                data-infobulle-tronque=""
              >
                {nom}
              </Link>
              <button
                type="button"
                className="fermer-onglet"
                aria-label={`${t('onglets.fermer')} : ${nom}`}
                data-infobulle={t('onglets.fermer')}
                data-infobulle-detail={nom}
                onClick={() => fermer(o.id)}
              >
                ×
              </button>
            </div>
          );
        })}
    </nav>
  );
}
