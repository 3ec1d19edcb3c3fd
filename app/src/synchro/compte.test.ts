import { describe, expect, it } from 'vitest';
import { Compte, type Moi, type PortSynchro } from './compte';
import { ClientService } from './service';

const moi: Moi = {
  utilisateur: { id: 'u', nom: 'Awa', email: 'awa@exemple.ci' },
  organisation: { organisationId: 'o', nom: 'Bâtir', role: 'chiffreur' },
  organisations: [{ organisationId: 'o', nom: 'Bâtir', role: 'chiffreur' }],
};

function banc() {
  const demandes: string[] = [];
  const service = new ClientService('http://service', null, async (url) => {
    demandes.push(String(url));
    return new Response(JSON.stringify(moi), { status: 200, headers: { 'content-type': 'application/json' } });
  });
  const demarrees: string[] = [];
  const synchro: PortSynchro = { demarrer: async (o) => void demarrees.push(o), arreter: async () => {} };
  return { service, synchro, demandes, demarrees };
}

describe('the current-user query', () => {
  it('takes the answer asked for at start-up once, then asks the service when forced', async () => {
    const { service, synchro, demandes, demarrees } = banc();
    const compte = new Compte(service, synchro, Promise.resolve(moi));
    await expect(compte.utilisateur()).resolves.toBe(true);
    await expect(compte.utilisateur()).resolves.toBe(true);
    expect(demandes).toEqual([]);
    expect(compte.etat()).toEqual({ etat: 'connecte', moi });
    expect(demarrees).toEqual(['o']);
    await expect(compte.utilisateur(true)).resolves.toBe(true);
    expect(demandes).toEqual(['http://service/auth/moi']);
  });

  it('is signed out when the start-up answer had no user', async () => {
    const { service, synchro, demandes, demarrees } = banc();
    const compte = new Compte(service, synchro, Promise.resolve(null));
    await expect(compte.utilisateur()).resolves.toBe(false);
    expect(compte.etat().etat).toBe('deconnecte');
    expect(demandes).toEqual([]);
    expect(demarrees).toEqual([]);
  });
});
