// What every screen reaches: the engine, the workspace, the account, the
// document sync and the service client, made once at start-up.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { EspaceDeTravail } from '../engine/espace';
import type { Moteur } from '../engine/moteur';
import type { EtatSynchro } from '../engine/synchro';
import type { Compte, EtatCompte } from '../synchro/compte';
import type { ClientService } from '../synchro/service';

export type { EtatSynchro };

export interface SourceSynchro {
  etat(): EtatSynchro;
  abonner(ecouteur: () => void): () => void;
  /** Sends what is pending now (before a service call that needs the latest documents). */
  attendreEnvois?(): Promise<void>;
}

export interface Application {
  moteur: Moteur;
  espace: EspaceDeTravail;
  compte: Compte;
  service: ClientService;
  synchro: SourceSynchro;
}

export const ContexteApplication = createContext<Application | null>(null);

export function useApplication(): Application {
  const a = useContext(ContexteApplication);
  if (!a) throw new Error("l'application n'est pas initialisée");
  return a;
}

export function useCompte(): EtatCompte {
  const { compte } = useApplication();
  return useSyncExternalStore(
    (e) => compte.abonner(e),
    () => compte.etat(),
  );
}

export function useSynchro(): EtatSynchro {
  const { synchro } = useApplication();
  return useSyncExternalStore(
    (e) => synchro.abonner(e),
    () => synchro.etat(),
  );
}
