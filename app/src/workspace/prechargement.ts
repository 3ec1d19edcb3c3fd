// The first sync load, asked for as the page starts: the whole workspace takes
// about as long to come from the service as the local stores take to be read,
// so both run at once. The sync takes this answer for its first load when it
// is for the same organisation; otherwise it asks again.
import type { Moi } from './compte';
import type { ClientService, ReponseService } from './service';

export interface Prechargement {
  organisationId: string;
  reponse: ReponseService;
}

export async function prechargerPremierChargement(service: ClientService): Promise<Prechargement | null> {
  try {
    const moi = await service.json<Moi>('GET', '/auth/moi');
    const organisationId = moi?.organisation?.organisationId;
    if (typeof organisationId !== 'string') return null;
    const reponse = await service.brute('GET', '/documents', undefined, { octets: true });
    return reponse.statut === 'reseau' ? null : { organisationId, reponse };
  } catch {
    return null;  // not signed in, or no service: the start goes its usual way
  }
}
