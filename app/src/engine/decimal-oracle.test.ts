// Differential test of our decimal arithmetic against decimal.js configured
// like the application's context (40 significant digits, ties away from zero):
// thousands of generated cases through both the WebAssembly and native builds.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import Decimal from 'decimal.js';
import { expect, it } from 'vitest';
import { chargerMoteurNode, outilNatif } from './charger-en-node';
import { vecteurDecimal } from './core';

const D = Decimal.clone({ precision: 40, rounding: Decimal.ROUND_HALF_UP, toExpNeg: -9e15, toExpPos: 9e15 });

// Small deterministic generator so a failure can be replayed.
function generateur(graine: number) {
  let s = graine >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function nombreAuHasard(r: () => number): string {
  const chiffres = 1 + Math.floor(r() * (r() < 0.2 ? 60 : 20));
  let s = '';
  for (let i = 0; i < chiffres; i++) s += Math.floor(r() * 10);
  if (r() < 0.1) s = '5'.padEnd(chiffres, r() < 0.5 ? '0' : '9'); // ties and carries
  const point = Math.floor(r() * (chiffres + 30)) - 15;
  let texte: string;
  if (point <= 0) texte = '0.' + '0'.repeat(-point) + s;
  else if (point >= chiffres) texte = s + '0'.repeat(point - chiffres);
  else texte = s.slice(0, point) + '.' + s.slice(point);
  return (r() < 0.4 ? '-' : '') + texte;
}

function texte(x: Decimal): string {
  return x.isZero() ? '0' : x.toFixed();
}

function attendu(op: string, a: string, b: string): string {
  const x = new D(a);
  switch (op) {
    case 'plus':
      return texte(x.plus(b));
    case 'minus':
      return texte(x.minus(b));
    case 'times':
      return texte(x.times(b));
    case 'div':
      return new D(b).isZero() ? 'division' : texte(x.div(b));
    case 'toDP':
      return texte(x.toDP(Number(b), Decimal.ROUND_HALF_UP));
    case 'ceil':
      return texte(x.ceil());
    case 'floor':
      return texte(x.floor());
    case 'trunc':
      return texte(x.trunc());
    default:
      return texte(x.round());
  }
}

it('matches decimal.js on thousands of generated cases', async () => {
  const moteur = await chargerMoteurNode();
  const r = generateur(20261213);
  const ops = ['plus', 'minus', 'times', 'div', 'toDP', 'ceil', 'floor', 'trunc', 'round'];
  const cas: { op: string; a: string; b: string; attendu: string }[] = [];
  for (let i = 0; i < 6000; i++) {
    const op = ops[i % ops.length];
    const a = nombreAuHasard(r);
    const b = op === 'toDP' ? String(Math.floor(r() * 12)) : ['ceil', 'floor', 'trunc', 'round'].includes(op) ? '' : nombreAuHasard(r);
    const e = attendu(op, a, b);
    if (e !== 'division') cas.push({ op, a, b, attendu: e });
  }

  const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-oracle-'));
  const fichier = join(dossier, 'cas.tsv');
  const digits = (op: string) => (['plus', 'minus', 'times', 'div'].includes(op) ? '40' : '');
  writeFileSync(
    fichier,
    'op\ta\tb\tdigits\trounding\n' + cas.map((c) => [c.op, c.a, c.b, digits(c.op), 'HALF_UP'].join('\t')).join('\n') + '\n',
  );
  const natif = execFileSync(outilNatif, ['vecteurs', fichier], { encoding: 'utf8', maxBuffer: 1 << 26 }).split('\n');

  const ecarts: string[] = [];
  cas.forEach((c, i) => {
    const wasm = vecteurDecimal(moteur, { op: c.op, a: c.a, b: c.b, digits: digits(c.op), rounding: 'HALF_UP' });
    if (wasm !== c.attendu || natif[i] !== c.attendu) {
      ecarts.push(`${c.op} ${c.a} ${c.b}: decimal.js ${c.attendu}, wasm ${wasm}, natif ${natif[i]}`);
    }
  });
  expect(cas.length).toBeGreaterThan(5000);
  expect(ecarts.slice(0, 10)).toEqual([]);
});
