// Times the decimal.js peer on the same take-off, read once beforehand as the
// engine reads its own copy once: the computation alone, then with its JSON
// result text.
//   node bench/metre/courir-pair.mjs [METRE.json] [--resultat FICHIER] [--tours N]
import { readFileSync, writeFileSync } from 'node:fs';
import { lireArguments, mesurer } from './commun.mjs';
import { calculEnJson, calculerMetre } from './pair-decimaljs.mjs';

const options = lireArguments(process.argv.slice(2));
const metre = JSON.parse(readFileSync(options.metre, 'utf8'));

if (options.resultat) writeFileSync(options.resultat, JSON.stringify(calculEnJson(calculerMetre(metre))));
const mesures = {
  calcul: mesurer(() => calculerMetre(metre), { tours: options.tours, budgetMs: 20000 }),
  calculEtJson: mesurer(() => JSON.stringify(calculEnJson(calculerMetre(metre))), { tours: options.tours, budgetMs: 20000 }),
};
console.log(JSON.stringify({ coureur: 'decimaljs', mesures }));
