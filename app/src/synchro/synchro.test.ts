import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import { creerEspace, type EspaceDeTravail } from '../engine/espace';
import type { Moteur } from '../engine/moteur';
import { StockageDeTest } from '../engine/stockage-de-test';
import { Synchronisation, type ReponseService, type Visibilite } from './synchro';
import { appliquerMetre, documentMetre } from '../engine/takeoff';
import { creerAffaire, listeAffaires } from '../engine/workspace';

// The documents interface of the service, in memory: versions checked on
// every write, a cursor that counts accepted writes.
class ServiceFactice {
  docs = new Map<string, { version: number; contenu: unknown; sequence: number }>();
  sequence = 0;
  enPanne = false;
  statutPut: number | null = null;
  delaiPut = 0;
  requetes: string[] = [];
  enVol = 0;
  enVolMax = 0;

  /** The text of the next answer asked for as text, in place of the real one (a broken body). */
  texteSuivant: string | null = null;

  transport = async (methode: 'GET' | 'PUT', chemin: string, corps?: unknown, options?: { octets?: boolean }): Promise<ReponseService> => {
    this.requetes.push(`${methode} ${chemin}`);
    if (this.enPanne) return { statut: 'reseau' };
    if (methode === 'GET' && options?.octets) {
      const texte = this.texteSuivant ?? JSON.stringify(this.lister(chemin));
      this.texteSuivant = null;
      return { statut: 200, corps: null, octets: new TextEncoder().encode(texte) };
    }
    if (methode === 'GET') return { statut: 200, corps: this.lister(chemin) };
    this.enVolMax = Math.max(this.enVolMax, ++this.enVol);
    try {
      if (this.delaiPut > 0) await new Promise((r) => setTimeout(r, this.delaiPut));
      if (this.statutPut !== null) return { statut: this.statutPut, corps: { code: 'x' } };
      return this.ecrire(chemin, corps as { version: number; contenu: unknown });
    } finally {
      this.enVol--;
    }
  };

  private lister(chemin: string) {
    const depuis = Number(new URL(chemin, 'http://x').searchParams.get('depuis') ?? '0');
    const documents = [...this.docs]
      .filter(([, d]) => d.sequence > depuis)
      .map(([id, d]) => {
        const [type, cle] = id.split('|');
        return { type, cle, version: d.version, contenu: d.contenu };
      });
    return { horodatage: String(this.sequence), documents };
  }

  ecrire(chemin: string, corps: { version: number; contenu: unknown }): ReponseService {
    const [, , type, cle] = chemin.split('/').map(decodeURIComponent);
    const id = `${type}|${cle}`;
    const actuel = this.docs.get(id);
    if ((actuel?.version ?? 0) !== corps.version) {
      return { statut: 409, corps: { code: 'conflit', document: actuel ? { version: actuel.version, contenu: actuel.contenu } : null } };
    }
    const version = (actuel?.version ?? 0) + 1;
    this.docs.set(id, { version, contenu: corps.contenu, sequence: ++this.sequence });
    return { statut: 200, corps: { version } };
  }

  puts(): string[] {
    return this.requetes.filter((r) => r.startsWith('PUT'));
  }
}

class VisibiliteDeTest implements Visibilite {
  visibilityState = 'hidden';
  private ecouteur: (() => void) | null = null;
  addEventListener(_: 'visibilitychange', e: () => void) {
    this.ecouteur = e;
  }
  removeEventListener() {
    this.ecouteur = null;
  }
  devenirVisible() {
    this.visibilityState = 'visible';
    this.ecouteur?.();
  }
}

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

let ids = 0;
function machine() {
  const stockage = new StockageDeTest();
  const espace = creerEspace(moteur, {
    stockage,
    nouvelId: () => `id-${++ids}`,
    maintenant: () => new Date().toISOString(),
    journal: () => {},
  });
  return { stockage, espace };
}

function ajouterLot(espace: EspaceDeTravail, affaire: string) {
  appliquerMetre(espace, affaire, { operation: 'ajouterLot', arguments: { selection: null } });
}

const ouverts: EspaceDeTravail[] = [];
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  for (const e of ouverts.splice(0)) e.detruire();
});

async function demarre(service: ServiceFactice, options: { visibilite?: Visibilite | null; lectureSeule?: boolean } = {}) {
  const m = machine();
  ouverts.push(m.espace);
  const synchro = new Synchronisation(m.espace, service.transport, { visibilite: options.visibilite ?? null });
  await synchro.demarrer('org', options.lectureSeule ?? false);
  await vi.advanceTimersByTimeAsync(0);
  return { ...m, synchro };
}

describe('document sync driven by the page', () => {
  it('ten edits within a second make one write of the take-off and one of the affaire', async () => {
    const service = new ServiceFactice();
    const { espace, synchro } = await demarre(service);
    expect(synchro.etat()).toEqual({ etat: 'enregistre', conflits: 0, lectureSeule: false, refus: null });
    const a = creerAffaire(espace, { nom: 'Lycée' });
    await synchro.attendreEnvois();
    service.requetes = [];

    for (let i = 0; i < 10; i++) {
      ajouterLot(espace, a);
      await vi.advanceTimersByTimeAsync(90);
    }
    expect(service.puts()).toEqual([]);
    expect(synchro.etat().etat).toBe('enregistrement');
    await vi.advanceTimersByTimeAsync(1000);
    expect(service.puts()).toEqual([`PUT /documents/affaire/${a}`, `PUT /documents/metre/${a}`]);
    expect(service.docs.get(`metre|${a}`)?.contenu).toEqual(documentMetre(espace, a));
    expect(synchro.etat().etat).toBe('enregistre');
  });

  it('takes the first load asked for at start-up when it is for the same organisation, once', async () => {
    const service = new ServiceFactice();
    const autre = machine();
    ouverts.push(autre.espace);
    const ecrivain = new Synchronisation(autre.espace, service.transport, { visibilite: null });
    await ecrivain.demarrer('org', false);
    const a = creerAffaire(autre.espace, { nom: 'Lycée' });
    await ecrivain.attendreEnvois();
    const reponse = await service.transport('GET', '/documents', undefined, { octets: true });

    for (const [organisation, pris] of [
      ['org', true],
      ['org2', false],
    ] as const) {
      service.requetes = [];
      const m = machine();
      ouverts.push(m.espace);
      const prechargement = Promise.resolve({ organisationId: organisation, reponse });
      const synchro = new Synchronisation(m.espace, service.transport, { visibilite: null, prechargement });
      await synchro.demarrer('org', false);
      expect(service.requetes.includes('GET /documents')).toBe(!pris);
      expect(listeAffaires(m.espace, '2026-12-13').map((e) => e.affaire.id)).toEqual([a]);
      await synchro.arreter(false);
      await synchro.demarrer('org', false);
      expect(service.requetes.filter((r) => r === 'GET /documents')).toHaveLength(pris ? 1 : 2);
    }
  });

  it('sends one after the other, never two at once', async () => {
    const service = new ServiceFactice();
    const { espace, synchro } = await demarre(service);
    const a = creerAffaire(espace, { nom: 'Lycée' });
    const b = creerAffaire(espace, { nom: 'Pont' });
    await synchro.attendreEnvois();
    service.delaiPut = 2500;
    ajouterLot(espace, a);
    await vi.advanceTimersByTimeAsync(1100); // the first send is still waiting for its answer
    ajouterLot(espace, b);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(service.enVolMax).toBe(1);
    expect(service.docs.get(`metre|${b}`)?.contenu).toEqual(documentMetre(espace, b));
    expect(synchro.etat().etat).toBe('enregistre');
  });

  it('keeps changes while offline and sends them once a pull reaches the service again', async () => {
    const service = new ServiceFactice();
    const { espace, synchro } = await demarre(service);
    const a = creerAffaire(espace, { nom: 'Lycée' });
    await synchro.attendreEnvois();

    service.enPanne = true;
    ajouterLot(espace, a);
    await vi.advanceTimersByTimeAsync(1000);
    expect(synchro.etat().etat).toBe('hors_ligne');
    await vi.advanceTimersByTimeAsync(20_000); // the pull fails too
    expect(synchro.etat().etat).toBe('hors_ligne');

    service.enPanne = false;
    await vi.advanceTimersByTimeAsync(20_000);
    expect(synchro.etat().etat).toBe('enregistre');
    expect(service.docs.get(`metre|${a}`)?.contenu).toEqual(documentMetre(espace, a));
  });

  it('shows a session expired on 401 and counts conflicts on 409', async () => {
    const service = new ServiceFactice();
    const { espace, stockage, synchro } = await demarre(service);
    const a = creerAffaire(espace, { nom: 'Lycée' });
    await synchro.attendreEnvois();
    const vus: string[] = [];
    synchro.abonner(() => vus.push(synchro.etat().etat));

    service.statutPut = 401;
    ajouterLot(espace, a);
    await vi.advanceTimersByTimeAsync(1000);
    expect(synchro.etat().etat).toBe('erreur');
    expect(vus.at(-1)).toBe('erreur');

    // Someone else writes the same take-off: our write is refused and theirs is shown.
    service.statutPut = null;
    const v = service.docs.get(`affaire|${a}`)!.version;
    service.ecrire(`/documents/metre/${a}`, { version: 0, contenu: { noeuds: {}, enfants: { racine: [] } } });
    service.ecrire(`/documents/affaire/${a}`, { version: v, contenu: service.docs.get(`affaire|${a}`)!.contenu });
    const avant = synchro.etat();
    expect(synchro.etat()).toBe(avant); // same snapshot while nothing changes
    ajouterLot(espace, a);
    await vi.advanceTimersByTimeAsync(1000);
    expect(synchro.etat().conflits).toBe(2);
    expect(documentMetre(espace, a).enfants.racine).toEqual([]);
    const sauvegardes = [...stockage.valeurs.keys()].filter((k) => k.startsWith('ovrelia.sauvegarde.'));
    expect(sauvegardes.map((k) => JSON.parse(stockage.getItem(k)!).raison).sort()).toEqual([`conflit affaire|${a}`, `conflit metre|${a}`]);
  });

  it('does not send back what it received, and pulls when the window becomes visible', async () => {
    const service = new ServiceFactice();
    const visibilite = new VisibiliteDeTest();
    const { espace, synchro } = await demarre(service, { visibilite });
    const autre = await demarre(service);
    const a = creerAffaire(autre.espace, { nom: 'Pont' });
    await autre.synchro.attendreEnvois();

    service.requetes = [];
    const vus: string[] = [];
    synchro.abonner(() => vus.push(synchro.etat().etat));
    visibilite.devenirVisible();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.requetes).toEqual([expect.stringMatching(/^GET \/documents\?depuis=\d+$/)]);
    expect(listeAffaires(espace, '2026-01-01').map((e) => e.affaire.id)).toEqual([a]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(service.puts()).toEqual([]);
    expect(vus).toEqual([]); // no send was even scheduled
    expect(synchro.etat().etat).toBe('enregistre');
  });

  it('read-only: nothing can be changed; sign-out empties the workspace and stops every timer', async () => {
    const service = new ServiceFactice();
    const { espace, stockage, synchro } = await demarre(service, { lectureSeule: true });
    expect(synchro.etat()).toEqual({ etat: 'lecture_seule', conflits: 0, lectureSeule: true, refus: null });
    expect(() => creerAffaire(espace, { nom: 'Local' })).toThrow(/Lecture seule/);
    await vi.advanceTimersByTimeAsync(1000);
    expect(service.puts()).toEqual([]);
    expect(synchro.etat().etat).toBe('lecture_seule');

    await synchro.arreter(true);
    expect(synchro.etat()).toEqual({ etat: 'inactif', conflits: 0, lectureSeule: false, refus: null });
    expect(listeAffaires(espace, '2026-01-01')).toEqual([]);
    expect(stockage.getItem('ovrelia.cache.organisation')).toBe('aucune');
    expect(stockage.getItem('ovrelia.synchro.connus')).toBeNull();
    service.requetes = [];
    creerAffaire(espace, { nom: 'Après' });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(service.requetes).toEqual([]);
  });

  it('the start hands the answer to the engine as text; a body that is not JSON is a failed load', async () => {
    const service = new ServiceFactice();
    const premier = await demarre(service);
    const a = creerAffaire(premier.espace, { nom: 'Château d’eau « R+1 »' });
    ajouterLot(premier.espace, a);
    await vi.advanceTimersByTimeAsync(1000);
    expect(service.puts().length).toBeGreaterThan(0);

    const second = await demarre(service);
    expect(second.synchro.etat().etat).toBe('enregistre');
    expect(listeAffaires(second.espace, '2026-12-13').map((e) => e.affaire.nom)).toEqual(['Château d’eau « R+1 »']);

    service.texteSuivant = '{"horodatage":"9","documents":[';
    const troisieme = await demarre(service);
    expect(troisieme.synchro.etat().etat).toBe('hors_ligne');
    expect(listeAffaires(troisieme.espace, '2026-12-13')).toEqual([]);
  });

  it('a load that found no service is tried again until the service answers', async () => {
    const service = new ServiceFactice();
    service.enPanne = true;
    const { espace, synchro } = await demarre(service);
    expect(synchro.etat().etat).toBe('hors_ligne');
    creerAffaire(espace, { nom: 'Local' });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(synchro.etat().etat).toBe('hors_ligne');
    service.enPanne = false;
    await vi.advanceTimersByTimeAsync(20_000);
    await vi.advanceTimersByTimeAsync(1000);
    expect(synchro.etat().etat).toBe('enregistre');
    expect(service.puts().length).toBeGreaterThan(0);
    await synchro.arreter(false);
    service.requetes = [];
    await vi.advanceTimersByTimeAsync(60_000);
    expect(service.requetes).toEqual([]);
  });
});
