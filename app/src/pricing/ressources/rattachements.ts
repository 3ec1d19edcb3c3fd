// The attachments of the company's resources to the base catalogue, held in
// memory and reloaded from the service (never stored locally). A failed load
// leaves the store empty and marked loaded.
import { useCallback, useSyncExternalStore } from 'react';
import { useApplication, type Application } from '../../cadre/contexte';
import { Referentiel, type Rattachement } from '../../synchro/referentiel';

export interface EtatRattachements {
  parRessource: ReadonlyMap<string, Rattachement>;
  liste: readonly Rattachement[];
  charge: boolean;
}

export class MagasinRattachements {
  private etat_: EtatRattachements = { parRessource: new Map(), liste: [], charge: false };
  private readonly ecouteurs = new Set<() => void>();
  private generation = 0;

  constructor(readonly referentiel: Referentiel) {}

  etat(): EtatRattachements {
    return this.etat_;
  }

  abonner(e: () => void): () => void {
    this.ecouteurs.add(e);
    return () => this.ecouteurs.delete(e);
  }

  async recharger(): Promise<void> {
    const g = ++this.generation;
    let liste: Rattachement[];
    try {
      liste = await this.referentiel.rattachements();
    } catch {
      liste = [];
    }
    if (g !== this.generation) return; // a newer load answers instead
    this.etat_ = { parRessource: new Map(liste.map((r) => [r.ressourceId, r])), liste, charge: true };
    this.ecouteurs.forEach((e) => e());
  }
}

const magasins = new WeakMap<Application, MagasinRattachements>();

export function magasinRattachements(app: Application): MagasinRattachements {
  let m = magasins.get(app);
  if (!m) magasins.set(app, (m = new MagasinRattachements(new Referentiel(app.service, app.synchro))));
  return m;
}

export function useRattachements(): { etat: EtatRattachements; magasin: MagasinRattachements } {
  const app = useApplication();
  const magasin = magasinRattachements(app);
  const abonner = useCallback((e: () => void) => magasin.abonner(e), [magasin]);
  const etat = useSyncExternalStore(abonner, () => magasin.etat());
  return { etat, magasin };
}
