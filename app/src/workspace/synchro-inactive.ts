// Until the document sync runs, the account starts nothing and the state is idle.
import type { PortSynchro } from './compte';
import type { EtatSynchro, SourceSynchro } from './contexte';

export class SynchroInactive implements PortSynchro, SourceSynchro {
  private readonly etatFixe: EtatSynchro = { etat: 'inactif', conflits: 0 };
  etat(): EtatSynchro {
    return this.etatFixe;
  }
  abonner(): () => void {
    return () => {};
  }
  async demarrer(): Promise<void> {}
  async arreter(): Promise<void> {}
}
