// Start-up, in order: dictionaries and language, the engine and the local
// medium (read whole, so that the stores restore synchronously), the stores
// (restored, then purged once), the router; the sign-in guard then asks for
// the current user before the first screen shows. The sync's first load is
// asked for from the first moment and waits, taken, for the stores.
import { RouterProvider } from '@tanstack/react-router';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { creerEspace } from './engine/espace';
import { stockageNavigateur } from './engine/stockage-navigateur';
import { chargerMoteur } from './engine/moteur';
import { ecrireApresChangements } from './engine/stockage-ecritures';
import { ouvrirStockageIndexedDb } from './engine/stockage-indexeddb';
import { purger } from './engine/workspace';
import { initialiserLangues } from './i18n';
import { FournisseurConfirmation } from './cadre/Confirmation';
import { CoucheInfobulles } from './cadre/Infobulle';
import { FrontiereErreur } from './cadre/PageErreur';
import { installerPiegeFocus } from './cadre/piege-focus';
import { reinitialiserSiDemande } from './cadre/reinitialisation';
import { creerRouteur } from './cadre/routes';
import { Compte } from './synchro/compte';
import { ContexteApplication, type Application } from './cadre/contexte';
import { prechargerDemarrage } from './synchro/prechargement';
import { ClientService } from './synchro/service';
import { Synchronisation } from './synchro/synchro';
import './styles.css';

async function demarrer() {
  installerPiegeFocus();
  const service = new ClientService();
  // The workspace comes from the service while the local stores are read.
  const prechargement = prechargerDemarrage(service);
  const [i18n, moteur, medium] = await Promise.all([
    initialiserLangues(),
    chargerMoteur(),
    ouvrirStockageIndexedDb(globalThis.indexedDB, { local: globalThis.localStorage }),
  ]);
  performance.mark('ovrelia:stockage-lu');
  reinitialiserSiDemande(medium ?? stockageNavigateur(globalThis.localStorage));
  // Without IndexedDB (private modes, some web views) localStorage holds everything, as it always did.
  const espace = creerEspace(moteur, {
    stockage: medium ?? globalThis.localStorage,
    differer: true,
    nomBibliotheque: i18n.t('ressources.bibliotheques.nomParDefaut'),
  });
  ecrireApresChangements(espace, { fenetre: globalThis.window, document: globalThis.document });
  purger(espace);
  performance.mark('ovrelia:magasins-restaures');
  const synchro = new Synchronisation(espace, (methode, chemin, corps, options) => service.brute(methode, chemin, corps, options), {
    prechargement: prechargement.documents,
  });
  const compte = new Compte(service, synchro, prechargement.moi);
  const application: Application = { moteur, espace, compte, service, synchro };
  const routeur = creerRouteur(application);

  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <FrontiereErreur pleinEcran>
        <ContexteApplication.Provider value={application}>
          <FournisseurConfirmation>
            <RouterProvider router={routeur} />
            <CoucheInfobulles />
          </FournisseurConfirmation>
        </ContexteApplication.Provider>
      </FrontiereErreur>
    </StrictMode>,
  );
}

void demarrer();
