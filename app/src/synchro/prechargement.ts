// The current user and the first sync load, asked for as the page starts: the
// whole workspace takes about as long to come from the service as the local
// stores take to be read, so both run at once. The account takes the user for
// its first query; the sync takes the load when it is for the same
// organisation, and asks again otherwise.
import { demanderMoi, type ReponseMoi } from './compte';
import type { ClientService, ReponseService } from './service';

export interface Prechargement {
  organisationId: string;
  reponse: ReponseService;
}

export interface Demarrage {
  /** The current user, asked for once: the account takes this answer for its first query. */
  moi: Promise<ReponseMoi>;
  /** The first full load of that user's organisation, or null. */
  documents: Promise<Prechargement | null>;
}

export function prechargerDemarrage(service: ClientService): Demarrage {
  const moi = demanderMoi(service);
  const documents = moi.then(async (m) => {
    if (!m || m === 'reseau') return null; // not signed in, or no service: the start goes its usual way
    try {
      const reponse = await service.brute('GET', '/documents', undefined, { octets: true });
      return reponse.statut === 'reseau' ? null : { organisationId: m.organisation.organisationId, reponse };
    } catch {
      return null;
    }
  });
  return { moi, documents };
}
