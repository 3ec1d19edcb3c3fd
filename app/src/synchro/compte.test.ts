import { describe, expect, it } from 'vitest';
import { Compte, type MemoireCompte, type Moi, type PortSynchro } from './compte';
import { ClientService } from './service';

const moi: Moi = {
  utilisateur: { id: 'u', nom: 'Awa', email: 'awa@exemple.ci' },
  organisation: { organisationId: 'o', nom: 'Bâtir', role: 'chiffreur' },
  organisations: [{ organisationId: 'o', nom: 'Bâtir', role: 'chiffreur' }],
};

const memoireVide = (): MemoireCompte => ({ lire: () => null, ecrire: () => {} });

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
    const compte = new Compte(service, synchro, Promise.resolve(moi), memoireVide());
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
    const compte = new Compte(service, synchro, Promise.resolve(null), memoireVide());
    await expect(compte.utilisateur()).resolves.toBe(false);
    expect(compte.etat().etat).toBe('deconnecte');
    expect(demandes).toEqual([]);
    expect(demarrees).toEqual([]);
  });
});

describe('an offline start', () => {
  function memoire(initial: Moi | null): MemoireCompte & { valeur: Moi | null } {
    return {
      valeur: initial,
      lire() {
        return this.valeur;
      },
      ecrire(m) {
        this.valeur = m;
      },
    };
  }
  // A service that answers by turns: no answer, then the given status.
  function serviceQui(reponses: (number | 'reseau')[]) {
    return new ClientService('http://service', null, async () => {
      const r = reponses.shift() ?? 'reseau';
      if (r === 'reseau') throw new TypeError('Failed to fetch');
      return new Response(r === 200 ? JSON.stringify(moi) : JSON.stringify({ code: 'non_authentifie' }), {
        status: r,
        headers: { 'content-type': 'application/json' },
      });
    });
  }

  it('works as the last user of this machine, then takes the service answer when it comes', async () => {
    const m = memoire(moi);
    const arrets: boolean[] = [];
    const demarrees: string[] = [];
    const synchro: PortSynchro = { demarrer: async (o) => void demarrees.push(o), arreter: async (v) => void arrets.push(v) };
    const compte = new Compte(serviceQui(['reseau', 200]), synchro, null, m, 60_000);
    await expect(compte.utilisateur()).resolves.toBe(true);
    expect(compte.etat()).toEqual({ etat: 'connecte', moi, horsLigne: true });
    expect(demarrees).toEqual(['o']);
    await compte.verifierRetour();
    expect(compte.etat()).toEqual({ etat: 'connecte', moi });
    expect(arrets).toEqual([]);
  });

  it('signs out when the service answers that the session ended, keeping the local changes', async () => {
    const m = memoire(moi);
    const arrets: boolean[] = [];
    const synchro: PortSynchro = { demarrer: async () => {}, arreter: async (v) => void arrets.push(v) };
    const compte = new Compte(serviceQui(['reseau', 401]), synchro, null, m, 60_000);
    await compte.utilisateur();
    await compte.verifierRetour();
    expect(compte.etat().etat).toBe('deconnecte');
    expect(arrets).toEqual([false]);
    expect(m.valeur).toBeNull();
  });

  it('lands on the sign-in page saying the service is offline when no one signed in here before', async () => {
    const { synchro, demarrees } = banc();
    const compte = new Compte(serviceQui(['reseau']), synchro, null, memoire(null), 60_000);
    await expect(compte.utilisateur()).resolves.toBe(false);
    expect(compte.etat()).toEqual({ etat: 'deconnecte', moi: null, horsLigne: true });
    expect(demarrees).toEqual([]);
  });
});
