// Open affaire tabs, kept in the tabs store of the workspace.
import type { EspaceDeTravail } from '../engine/espace';
import { etatMagasin, remplacerOnglets } from '../engine/workspace';

export interface Onglet {
  id: string;
  titre: string;
  section?: string;
}

export function lireOnglets(espace: EspaceDeTravail): Onglet[] {
  return etatMagasin<{ onglets: Onglet[] }>(espace, 'onglets').onglets;
}

function ecrire(espace: EspaceDeTravail, onglets: Onglet[]) {
  remplacerOnglets(espace, onglets);
}

export function ouvrirOnglet(espace: EspaceDeTravail, onglet: Onglet) {
  const onglets = lireOnglets(espace);
  if (!onglets.some((o) => o.id === onglet.id)) ecrire(espace, [...onglets, onglet]);
}

export function memoriserSection(espace: EspaceDeTravail, id: string, section: string) {
  const onglets = lireOnglets(espace);
  if (onglets.some((o) => o.id === id && o.section !== section)) {
    ecrire(
      espace,
      onglets.map((o) => (o.id === id ? { ...o, section } : o)),
    );
  }
}

/** Closes a tab; returns the tab now at its place, or the one before, or none. */
export function fermerOnglet(espace: EspaceDeTravail, id: string): Onglet | null {
  const onglets = lireOnglets(espace);
  const i = onglets.findIndex((o) => o.id === id);
  if (i < 0) return null;
  const restants = onglets.filter((o) => o.id !== id);
  ecrire(espace, restants);
  return restants[i] ?? restants[i - 1] ?? null;
}

/** Removes the tabs whose affaire no longer exists. */
export function nettoyerOnglets(espace: EspaceDeTravail, existe: (id: string) => boolean) {
  const onglets = lireOnglets(espace);
  const gardes = onglets.filter((o) => existe(o.id));
  if (gardes.length !== onglets.length) ecrire(espace, gardes);
}
