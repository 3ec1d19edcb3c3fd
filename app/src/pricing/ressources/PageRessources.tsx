// The company's "Ressources" page: the catalogue, the ouvrages and the price
// libraries, with undo and redo on the company store and the active library.
import { Link } from '@tanstack/react-router';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { ongletsRessources, type OngletRessources } from '../../cadre/sections';
import { appliquerRessources, vueBibliotheques } from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { annuler, retablir } from '../../engine/workspace';
import { historiqueRessources } from './historique';
import { OngletBibliotheques } from './OngletBibliotheques';
import { OngletCatalogue } from './OngletCatalogue';
import { OngletOuvrages } from './OngletOuvrages';
import './ressources.css';

export function PageRessources({ onglet }: { onglet: OngletRessources }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const bibliotheques = useMagasin(espace, 'ressources', vueBibliotheques);
  const pas = useMagasin(espace, 'ressources', historiqueRessources);
  const active = bibliotheques.find((b) => b.active);

  // Undo and redo outside inputs; the grid runs its own shortcuts.
  useEffect(() => {
    const clavier = (e: KeyboardEvent) => {
      const cible = e.target as HTMLElement | null;
      if (cible && (cible.closest('input, textarea, select, .grille') || cible.isContentEditable)) return;
      if (!(e.ctrlKey || e.metaKey)) return;
      const touche = e.key.toLowerCase();
      if (touche === 'z' && !e.shiftKey) annuler(espace, 'ressources');
      else if ((touche === 'z' && e.shiftKey) || touche === 'y') retablir(espace, 'ressources');
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', clavier);
    return () => window.removeEventListener('keydown', clavier);
  }, [espace]);

  const titre = (o: OngletRessources) => (o === 'bibliotheques' ? t('ressources.bibliotheques.titre') : t(`ressources.${o}`));
  return (
    <section className="page-ressources">
      <header className="entete-ressources">
        <div>
          <h1>{t('ressources.titre')}</h1>
          <p className="aide">{t('ressources.aide')}</p>
        </div>
        <div className="outils-entete">
          <button type="button" disabled={pas.passe === 0} onClick={() => annuler(espace, 'ressources')}>
            {t('ressources.annuler')}
          </button>
          <button type="button" disabled={pas.futur === 0} onClick={() => retablir(espace, 'ressources')}>
            {t('ressources.retablir')}
          </button>
          <label className="prix-de" data-infobulle={t('ressources.prixDeAide')} data-infobulle-detail={t('ressources.prixDeDetail')}>
            {t('ressources.prixDe')}{' '}
            <select
              value={active?.id ?? ''}
              onChange={(e) => appliquerRessources(espace, { operation: 'activerBibliotheque', arguments: { id: e.target.value } })}
            >
              {!active && <option value="">{t('ressources.aucuneBibliotheque')}</option>}
              {bibliotheques.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.nom || t('ressources.bibliotheques.sansNom')} · {b.devise}
                </option>
              ))}
            </select>
          </label>
        </div>
      </header>
      <nav role="tablist" aria-label={t('ressources.onglets.liste')} className="onglets-ressources">
        {ongletsRessources.map((o) => (
          <Link key={o} to="/ressources/$onglet" params={{ onglet: o }} role="tab" aria-selected={o === onglet}>
            {titre(o)}
          </Link>
        ))}
      </nav>
      <div role="tabpanel" className="panneau-ressources">
        {onglet === 'catalogue' && <OngletCatalogue />}
        {onglet === 'ouvrages' && <OngletOuvrages />}
        {onglet === 'bibliotheques' && <OngletBibliotheques />}
      </div>
    </section>
  );
}
