// Serves the built page (app/dist) on loopback for browser tests, with the
// index.html fallback of a single-page application.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

/**
 * `remplacer`: [texte, par] replaced in the HTML and scripts as they are served
 * (e.g. the service address the page was built with, for a run on another port),
 * or a function giving that pair at each request: the service's address may be
 * known only once this server listens, since the service needs its origin.
 */
export function servirPage(dossier, port = 0, { remplacer = null } = {}) {
  const racine = normalize(dossier) + sep;
  const serveur = createServer(async (req, res) => {
    const chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let fichier = normalize(join(racine, chemin));
    if (!fichier.startsWith(racine)) {
      res.writeHead(403).end();
      return;
    }
    let corps;
    try {
      corps = await readFile(fichier);
    } catch {
      fichier = join(racine, 'index.html');
      corps = await readFile(fichier);
    }
    const paire = typeof remplacer === 'function' ? remplacer() : remplacer;
    if (paire && ['.js', '.html'].includes(extname(fichier))) corps = corps.toString('utf8').replaceAll(paire[0], paire[1]);
    res.writeHead(200, { 'content-type': types[extname(fichier)] ?? 'application/octet-stream' });
    res.end(corps);
  });
  return new Promise((resolve) => {
    serveur.listen(port, '127.0.0.1', () => resolve({ serveur, adresse: `http://127.0.0.1:${serveur.address().port}` }));
  });
}
