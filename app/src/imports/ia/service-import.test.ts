// The AI flow's service protocol: one upload per file, the polling and its
// errors in codes, and the record of the last analysis.
import { beforeEach, describe, expect, it } from 'vitest';
import { ClientService } from '../../synchro/service';
import {
  derniereAnalyse,
  ErreurImportIa,
  noterDerniereAnalyse,
  oublierDerniereAnalyse,
  suivreImport,
  televerserImport,
} from './service-import';
import { installerStockageLocal } from './stockage-local-de-test';

function service(reponses: ({ statut: number; corps?: unknown } | 'reseau')[]) {
  const appels: { url: string; init: RequestInit }[] = [];
  const faireFetch = (async (url: string, init: RequestInit) => {
    appels.push({ url, init });
    const r = reponses.shift() ?? { statut: 500 };
    if (r === 'reseau') throw new TypeError('Failed to fetch');
    return new Response(r.corps === undefined ? null : JSON.stringify(r.corps), { status: r.statut });
  }) as unknown as typeof fetch;
  return { appels, client: new ClientService('http://service', null, faireFetch) };
}

const travail = (etat: string, extra: object = {}) => ({ id: 't1', etat, avancement: { fait: 1, total: 3 }, ...extra });
const sansAttente = () => Promise.resolve();

async function erreurDe(p: Promise<unknown>): Promise<ErreurImportIa> {
  try {
    await p;
  } catch (e) {
    return e as ErreurImportIa;
  }
  throw new Error('aucune erreur');
}

describe('import service protocol', () => {
  it('uploads a chosen file once, and again only after a failure', async () => {
    const { appels, client } = service([
      { statut: 503, corps: { code: 'ia_indisponible' } },
      { statut: 200, corps: { id: 'j1' } },
    ]);
    const fichier = { nom: 'dqe.pdf', octets: new Uint8Array([37, 80, 68, 70]) };
    expect((await erreurDe(televerserImport(client, fichier))).code).toBe('ia_indisponible');
    expect(await televerserImport(client, fichier)).toBe('j1');
    expect(await televerserImport(client, fichier)).toBe('j1');
    expect(appels).toHaveLength(2);
    expect(appels[1].url).toBe('http://service/imports');
    const corps = appels[1].init.body as FormData;
    expect((corps.get('fichier') as File).name).toBe('dqe.pdf');
  });

  it('words failed requests as codes', async () => {
    const cas: [{ statut: number; corps?: unknown } | 'reseau', string][] = [
      ['reseau', 'reseau'],
      [{ statut: 401, corps: { code: 'non_connecte' } }, 'non_connecte'],
      [{ statut: 413, corps: { code: 'trop_volumineux' } }, 'fichier_trop_gros'],
      [{ statut: 429, corps: { code: 'occupe' } }, 'occupe'],
      [{ statut: 404, corps: { code: 'introuvable' } }, 'introuvable'],
      [{ statut: 502 }, 'interne'],
    ];
    for (const [reponse, code] of cas) {
      const { client } = service([reponse]);
      expect(
        (
          await erreurDe(
            suivreImport(
              client,
              't1',
              () => {},
              () => false,
              sansAttente,
            ),
          )
        ).code,
      ).toBe(code);
    }
  });

  it('polls until the job ends, passing each state on, and fails with the job error', async () => {
    const { appels, client } = service([
      { statut: 200, corps: travail('en_cours') },
      { statut: 200, corps: travail('en_cours', { avancement: { fait: 2, total: 3 } }) },
      { statut: 200, corps: travail('terminee', { resultat: { elements: [] } }) },
    ]);
    const vus: number[] = [];
    const attentes: number[] = [];
    const fin = await suivreImport(
      client,
      't1',
      (t) => vus.push(t.avancement.fait),
      () => false,
      async (ms) => void attentes.push(ms),
    );
    expect(fin.etat).toBe('terminee');
    expect(vus).toEqual([1, 2, 1]);
    expect(attentes).toEqual([1500, 1500]);
    expect(appels[0].url).toBe('http://service/imports/t1');

    const echec = service([
      { statut: 200, corps: travail('erreur', { erreur: { code: 'ia_refus', message: 'réponse bloquée : SAFETY' } }) },
    ]);
    const e = await erreurDe(
      suivreImport(
        echec.client,
        't1',
        () => {},
        () => false,
        sansAttente,
      ),
    );
    expect([e.code, e.detail]).toEqual(['ia_refus', 'réponse bloquée : SAFETY']);
  });

  it('stops before the next request once cancelled', async () => {
    let annule = false;
    const { appels, client } = service([{ statut: 200, corps: travail('en_cours') }]);
    const e = await erreurDe(
      suivreImport(
        client,
        't1',
        () => {},
        () => annule,
        async () => {
          annule = true;
        },
      ),
    );
    expect(e.code).toBe('annule');
    expect(appels).toHaveLength(1);
  });
});

describe('last analysis record', () => {
  beforeEach(() => void installerStockageLocal());

  it('is offered for 55 minutes, and an unreadable one counts as none', () => {
    const debut = new Date('2026-03-01T10:00:00.000Z');
    noterDerniereAnalyse('j1', 'dqe.pdf', debut);
    expect(derniereAnalyse(debut.getTime() + 54 * 60_000)).toEqual({ id: 'j1', nomFichier: 'dqe.pdf', date: debut.toISOString() });
    expect(derniereAnalyse(debut.getTime() + 55 * 60_000)).toBeNull();
    localStorage.setItem('ovrelia.import.dernier', '{"id":');
    expect(derniereAnalyse()).toBeNull();
    noterDerniereAnalyse('j2', 'b.xlsx');
    oublierDerniereAnalyse();
    expect(derniereAnalyse()).toBeNull();
  });
});
