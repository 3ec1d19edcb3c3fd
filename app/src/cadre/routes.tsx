// The application's addresses and their guards.
import { lazy, Suspense } from 'react';
import { createRootRouteWithContext, createRoute, createRouter, Navigate, Outlet, redirect } from '@tanstack/react-router';
import type { Application } from './contexte';
import { PageAffaire } from '../workspace/affaires/PageAffaire';
import { ListeAffaires } from '../workspace/affaires/ListeAffaires';
import { PageConnexion } from '../workspace/connexion/PageConnexion';
import { PageInvitation } from '../workspace/connexion/PageInvitation';
import { CadreParametres } from '../workspace/parametres/CadreParametres';
import { Coque } from './Coque';
import { lireOptionsImpression } from '../documents/options-impression';
import { ongletRessourcesValide, rubriqueValide, sectionValide } from './sections';

const ImpressionSituation = lazy(() => import('../execution/ImpressionSituation').then((m) => ({ default: m.ImpressionSituation })));
const PageRessources = lazy(() => import('../pricing/ressources/PageRessources').then((m) => ({ default: m.PageRessources })));
const ImpressionDqe = lazy(() => import('../documents/ImpressionDqe').then((m) => ({ default: m.ImpressionDqe })));

const racine = createRootRouteWithContext<Application>()({ component: Outlet });

const avecRetour = (search: Record<string, unknown>) => (typeof search.retour === 'string' ? { retour: search.retour } : {});

const connexion = createRoute({
  getParentRoute: () => racine,
  path: '/connexion',
  validateSearch: avecRetour,
  beforeLoad: async ({ context }) => {
    if (await context.compte.utilisateur()) throw redirect({ to: '/affaires' });
  },
  component: function Connexion() {
    const { retour } = connexion.useSearch();
    return <PageConnexion mode="connexion" retour={retour} />;
  },
});

const inscription = createRoute({
  getParentRoute: () => racine,
  path: '/inscription',
  validateSearch: avecRetour,
  component: function Inscription() {
    const { retour } = inscription.useSearch();
    return <PageConnexion mode="inscription" retour={retour} />;
  },
});

const invitation = createRoute({
  getParentRoute: () => racine,
  path: '/invitation/$jeton',
  component: function Invitation() {
    return <PageInvitation jeton={invitation.useParams().jeton} />;
  },
});

// Every other address needs a signed-in user.
const connecte = createRoute({
  getParentRoute: () => racine,
  id: 'connecte',
  beforeLoad: async ({ context, location }) => {
    if (!(await context.compte.utilisateur())) throw redirect({ to: '/connexion', search: { retour: location.href } });
  },
  component: Coque,
});

const accueil = createRoute({
  getParentRoute: () => connecte,
  path: '/',
  beforeLoad: () => {
    throw redirect({ to: '/affaires' });
  },
});
const affaires = createRoute({ getParentRoute: () => connecte, path: '/affaires', component: ListeAffaires });
const affaire = createRoute({
  getParentRoute: () => connecte,
  path: '/affaires/$affaireId',
  beforeLoad: ({ params }) => {
    throw redirect({ to: '/affaires/$affaireId/$section', params: { affaireId: params.affaireId, section: 'apercu' } });
  },
});
const section = createRoute({
  getParentRoute: () => connecte,
  path: '/affaires/$affaireId/$section',
  component: function Section() {
    const p = section.useParams();
    return <PageAffaire affaireId={p.affaireId} section={sectionValide(p.section)} />;
  },
});
const ressources = createRoute({
  getParentRoute: () => connecte,
  path: '/ressources',
  beforeLoad: () => {
    throw redirect({ to: '/ressources/$onglet', params: { onglet: 'catalogue' } });
  },
});
const ongletRessources = createRoute({
  getParentRoute: () => connecte,
  path: '/ressources/$onglet',
  component: function Ressources() {
    return (
      <Suspense fallback={null}>
        <PageRessources onglet={ongletRessourcesValide(ongletRessources.useParams().onglet)} />
      </Suspense>
    );
  },
});
const parametres = createRoute({
  getParentRoute: () => connecte,
  path: '/parametres',
  beforeLoad: () => {
    throw redirect({ to: '/parametres/$rubrique', params: { rubrique: 'entreprise' } });
  },
});
const rubrique = createRoute({
  getParentRoute: () => connecte,
  path: '/parametres/$rubrique',
  component: function Rubrique() {
    return <CadreParametres rubrique={rubriqueValide(rubrique.useParams().rubrique)} />;
  },
});
// Printed documents need a signed-in user too, but not the frame: the page is the document.
const imprimable = createRoute({
  getParentRoute: () => racine,
  id: 'imprimable',
  beforeLoad: async ({ context, location }) => {
    if (!(await context.compte.utilisateur())) throw redirect({ to: '/connexion', search: { retour: location.href } });
  },
  component: Outlet,
});
const impression = createRoute({
  getParentRoute: () => imprimable,
  path: '/impression/$affaireId/dqe',
  validateSearch: lireOptionsImpression,
  component: function Impression() {
    return (
      <Suspense fallback={null}>
        <ImpressionDqe affaireId={impression.useParams().affaireId} options={impression.useSearch()} />
      </Suspense>
    );
  },
});
const impressionSituation = createRoute({
  getParentRoute: () => imprimable,
  path: '/impression/$affaireId/situation/$situationId',
  component: function Impression() {
    const { affaireId, situationId } = impressionSituation.useParams();
    return (
      <Suspense fallback={null}>
        <ImpressionSituation affaireId={affaireId} situationId={situationId} />
      </Suspense>
    );
  },
});

const arbre = racine.addChildren([
  connexion,
  inscription,
  invitation,
  connecte.addChildren([accueil, affaires, affaire, section, ressources, ongletRessources, parametres, rubrique]),
  imprimable.addChildren([impression, impressionSituation]),
]);

export function creerRouteur(application: Application) {
  // An unknown address (the host opens /index.html, for one) leads home.
  return createRouter({
    routeTree: arbre,
    context: application,
    defaultPreload: false,
    defaultNotFoundComponent: () => <Navigate to="/affaires" replace />,
  });
}

declare module '@tanstack/react-router' {
  interface Register {
    router: ReturnType<typeof creerRouteur>;
  }
}
