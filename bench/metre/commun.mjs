// Shared by the Node runners: where things are, and how a call is timed.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const racineDuDepot = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const metreParDefaut = join(racineDuDepot, 'build', 'bench', 'metre-20000.json');

// Times `fn` call by call after a warm-up that lets the JIT settle; stops
// after `tours` calls once `dureeMinMs` has passed, or when `budgetMs` is
// spent. The minimum duration gives a fast runner as long a sample as a slow
// one: this shared machine has slow spells of a second or two, which would
// otherwise fall on all of a fast runner's calls or none.
export function mesurer(fn, { echauffement = 3, tours = 30, budgetMs = 10000, dureeMinMs = 2000 } = {}) {
  for (let i = 0; i < echauffement; i++) fn();
  const temps = [];
  const debut = performance.now();
  const ecoule = () => performance.now() - debut;
  while ((temps.length < tours || ecoule() < dureeMinMs) && (temps.length < 3 || ecoule() < budgetMs)) {
    const t0 = performance.now();
    fn();
    temps.push(performance.now() - t0);
  }
  return statistiques(temps);
}

export function statistiques(temps) {
  const tries = [...temps].sort((a, b) => a - b);
  const milieu = tries.length >> 1;
  const mediane = tries.length % 2 ? tries[milieu] : (tries[milieu - 1] + tries[milieu]) / 2;
  return { n: tries.length, minMs: tries[0], medianeMs: mediane, maxMs: tries[tries.length - 1] };
}

// Options shared by the runners: METRE.json [--resultat FICHIER] [--tours N].
export function lireArguments(args) {
  const options = { metre: metreParDefaut, resultat: null, tours: 30 };
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--resultat') options.resultat = args[++i];
    else if (args[i] === '--tours') options.tours = Number(args[++i]);
    else options.metre = args[i];
  }
  return options;
}

// Every object's members in byte order of their names, as the engine writes them.
export function commeStocke(valeur) {
  if (Array.isArray(valeur)) return valeur.map(commeStocke);
  if (valeur === null || typeof valeur !== 'object') return valeur;
  const noms = Object.keys(valeur).sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  return Object.fromEntries(noms.map((nom) => [nom, commeStocke(valeur[nom])]));
}
