// The frame of every signed-in screen: side menu, tab bar and the screen.
import { Outlet, useRouterState } from '@tanstack/react-router';
import { useEffect } from 'react';
import { useApplication, useSynchro } from './contexte';
import { BarreOnglets } from './BarreOnglets';
import { MenuLateral } from './MenuLateral';
import { nettoyerOnglets } from './onglets';
import { FrontiereErreur } from './PageErreur';
import { etatMagasin } from '../engine/workspace';

export function Coque() {
  const { espace } = useApplication();
  const synchro = useSynchro();
  // The address once its screen is loaded: resetting a failed screen on the
  // requested address alone would render the old screen again, fail again,
  // and keep the error page over the new one.
  const chemin = useRouterState({ select: (s) => (s.resolvedLocation ?? s.location).pathname });

  // Once the workspace is in step with the service, tabs of deleted affaires go.
  useEffect(() => {
    if (synchro.etat !== 'enregistre' && synchro.etat !== 'lecture_seule') return;
    const nettoyer = () => {
      const { affaires } = etatMagasin<{ affaires: Record<string, unknown> }>(espace, 'affaires');
      nettoyerOnglets(espace, (id) => id in affaires);
    };
    nettoyer();
    return espace.abonner('affaires', nettoyer);
  }, [espace, synchro.etat]);

  return (
    <div className="coque">
      <MenuLateral />
      <div className="zone-principale">
        <BarreOnglets />
        <main className="contenu">
          <FrontiereErreur cle={chemin}>
            <Outlet />
          </FrontiereErreur>
        </main>
      </div>
    </div>
  );
}
