// Times the decimal.js peer: the whole recompute (quantities, dry costs,
// selling prices, DQE totals) on the workspace read once beforehand.
//   node bench/prix/courir-pair.mjs [ESPACE.json] [--resultat FICHIER] [--tours N]
import { readFileSync, writeFileSync } from 'node:fs';
import { mesurer } from '../metre/commun.mjs';
import { AFFAIRE, espaceParDefaut } from './generer.mjs';
import { chiffrer, lireEspace } from './pair-decimaljs.mjs';

const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const fichier = args.find((a, i) => !a.startsWith('--') && !args[i - 1]?.startsWith('--')) ?? espaceParDefaut;
const espace = lireEspace(JSON.parse(readFileSync(fichier, 'utf8')));

const resultat = option('--resultat', null);
if (resultat) writeFileSync(resultat, JSON.stringify(chiffrer(espace, AFFAIRE)));
const complet = mesurer(() => chiffrer(espace, AFFAIRE), { tours: Number(option('--tours', 30)), budgetMs: 30000 });
console.log(JSON.stringify({ coureur: 'decimaljs', mesures: { complet } }));
