// The service client's token rules and the account helpers.
import { describe, expect, it } from 'vitest';
import { codeErreur, retourSur } from './compte';
import type { PontBureau } from './pont-bureau';
import { ClientService, ErreurService } from './service';

function faux(reponses: { statut: number; corps?: unknown }[]) {
  const appels: { url: string; init: RequestInit }[] = [];
  const faireFetch = (async (url: string, init: RequestInit) => {
    appels.push({ url, init });
    const r = reponses.shift() ?? { statut: 200, corps: {} };
    return new Response(r.corps === undefined ? null : JSON.stringify(r.corps), { status: r.statut });
  }) as unknown as typeof fetch;
  return { appels, faireFetch };
}

function pont(jeton: string | null) {
  const commandes: string[] = [];
  const p: PontBureau = {
    async invoke(commande, args) {
      commandes.push(args ? `${commande} ${JSON.stringify(args)}` : commande);
      return commande === 'jeton_lire' ? jeton : null;
    },
  };
  return { p, commandes };
}

describe('service client', () => {
  it('outside the desktop host keeps no token and sends no authorization header', async () => {
    const { appels, faireFetch } = faux([
      { statut: 200, corps: { jeton: 'secret' } },
      { statut: 200, corps: {} },
    ]);
    const c = new ClientService('http://service', null, faireFetch);
    await c.json('POST', '/auth/connexion', { email: 'a@b.ci', motDePasse: 'x' });
    await c.stockerJeton('secret');
    await c.json('GET', '/auth/moi');
    expect(appels.every((a) => !(a.init.headers as Record<string, string>).authorization)).toBe(true);
    expect(appels.every((a) => a.init.credentials === 'include')).toBe(true);
  });

  it('inside the host reads the token once, sends it as Bearer, and erases it', async () => {
    const { appels, faireFetch } = faux([]);
    const { p, commandes } = pont('jeton-stocke');
    const c = new ClientService('http://service/', p, faireFetch);
    await c.json('GET', '/auth/moi');
    await c.json('GET', '/membres');
    expect(commandes).toEqual(['jeton_lire']);
    expect(appels.map((a) => (a.init.headers as Record<string, string>).authorization)).toEqual([
      'Bearer jeton-stocke',
      'Bearer jeton-stocke',
    ]);
    expect(appels[0]!.url).toBe('http://service/auth/moi');
    await c.stockerJeton(null);
    await c.json('GET', '/auth/moi');
    expect(commandes).toEqual(['jeton_lire', 'jeton_effacer']);
    expect((appels[2]!.init.headers as Record<string, string>).authorization).toBeUndefined();
  });

  it('turns failures into codes: the service code, interne, or reseau', async () => {
    const { faireFetch } = faux([{ statut: 400, corps: { code: 'demande_invalide', champ: 'organisation.nom' } }, { statut: 500 }]);
    const c = new ClientService('http://service', null, faireFetch);
    const e1 = await c.json('POST', '/auth/inscription', {}).catch((e) => e);
    expect(e1).toEqual(new ErreurService('demande_invalide', 'organisation.nom'));
    expect(codeErreur(e1)).toBe('invalide_nom');
    expect(codeErreur(await c.json('GET', '/x').catch((e) => e))).toBe('interne');
    const horsLigne = new ClientService('http://service', null, (async () => {
      throw new TypeError('fetch failed');
    }) as unknown as typeof fetch);
    expect(codeErreur(await horsLigne.json('GET', '/auth/moi').catch((e) => e))).toBe('reseau');
  });
});

describe('return address after sign-in', () => {
  it.each([
    ['/affaires/a1/metre', '/affaires/a1/metre'],
    ['/invitation/abc', '/invitation/abc'],
    ['//ailleurs.example/x', '/affaires'],
    ['/\\ailleurs.example', '/affaires'],
    ['https://ailleurs.example', '/affaires'],
    ['javascript:alert(1)', '/affaires'],
    [undefined, '/affaires'],
    [42, '/affaires'],
  ])('%s goes to %s', (retour, attendu) => {
    expect(retourSur(retour)).toBe(attendu);
  });
});
