// The page's modules form no import cycle: a section's screen is loaded by
// the frame's table, lazily, and reaches the frame only through what it
// offers (context, dialogs, preferences), never back through the table.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { expect, it } from 'vitest';

const racine = join(__dirname, '..');
// Static value imports; type-only ones vanish from the build and dynamic ones are the lazy loads.
const IMPORT = /^\s*(?:import|export)\s(?!type\s)[^;]*?from\s*['"](\.{1,2}\/[^'"]*)['"]/gms;

function modules(dossier: string): string[] {
  return readdirSync(dossier).flatMap((n) => {
    const chemin = join(dossier, n);
    if (statSync(chemin).isDirectory()) return n === 'generated' ? [] : modules(chemin);
    return /\.tsx?$/.test(n) && !/\.test\.tsx?$/.test(n) ? [chemin] : [];
  });
}

function cible(depuis: string, specificateur: string): string | null {
  const base = join(dirname(depuis), specificateur);
  return ['.ts', '.tsx', '/index.ts'].map((e) => base + e).find((c) => existsSync(c)) ?? null;
}

it('has no import cycle', () => {
  const graphe = new Map(
    modules(racine).map((m) => [m, [...readFileSync(m, 'utf8').matchAll(IMPORT)].map((i) => cible(m, i[1])).filter((c) => c !== null)]),
  );
  const cycles: string[] = [];
  const etat = new Map<string, 'ouvert' | 'ferme'>();
  const pile: string[] = [];
  const visiter = (m: string) => {
    etat.set(m, 'ouvert');
    pile.push(m);
    for (const s of graphe.get(m) ?? []) {
      if (etat.get(s) === 'ouvert') cycles.push([...pile.slice(pile.indexOf(s)), s].map((c) => relative(racine, c)).join(' → '));
      else if (!etat.has(s)) visiter(s);
    }
    pile.pop();
    etat.set(m, 'ferme');
  };
  for (const m of graphe.keys()) if (!etat.has(m)) visiter(m);
  expect(graphe.size).toBeGreaterThan(50);
  expect(cycles).toEqual([]);
});
