// The scriptable AI provider of the browser tests (build/bin/ovrelia-faux-fournisseur)
// on a free loopback port, and the service options that point at it.
import { spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { racine } from './harnais.mjs';

const CLE = 'cle-e2e-secrete';

export async function demarrerFauxFournisseur() {
  const processus = spawn(join(racine, 'build', 'bin', 'ovrelia-faux-fournisseur'), [CLE], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((ok, echec) => {
    let lu = '';
    processus.stdout.setEncoding('utf8');
    processus.stdout.on('data', (m) => {
      lu += m;
      const x = /port (\d+)/.exec(lu);
      if (x) ok(Number(x[1]));
    });
    processus.once('exit', (code) => echec(new Error(`le faux fournisseur s'est arrêté (code ${code})`)));
  });
  processus.stdout.resume();
  const url = `http://127.0.0.1:${port}`;
  const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-cle-'));
  const fichierCle = join(dossier, 'cle');
  writeFileSync(fichierCle, CLE);
  chmodSync(fichierCle, 0o600);
  return {
    url,
    options: [
      '--ia-fournisseur',
      'gemini',
      '--ia-modele',
      'modele-e2e',
      '--ia-url',
      url,
      '--ia-cle-fichier',
      fichierCle,
      '--ia-attente-ms',
      '10',
    ],
    /** Answers given in this order before the automatic ones: {statut, corps, delaiMs}. */
    async prevoir(reponses) {
      await fetch(`${url}/_faux/reponses`, { method: 'POST', body: JSON.stringify(reponses) });
    },
    async requetes() {
      return (await fetch(`${url}/_faux/requetes`)).json();
    },
    arreter: () =>
      new Promise((r) => {
        if (processus.exitCode !== null) return r();
        processus.once('exit', r);
        processus.stdin.end();
      }),
  };
}

/** A Gemini answer carrying `enregistrement` as the model's JSON text. */
export function reponseGemini(enregistrement, delaiMs = 0) {
  const corps = { candidates: [{ content: { parts: [{ text: JSON.stringify(enregistrement) }] }, finishReason: 'STOP' }] };
  return { statut: 200, corps: JSON.stringify(corps), delaiMs };
}
