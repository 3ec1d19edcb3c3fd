// Runs the browser tests with Node's test runner.
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const fichiers = readdirSync(ici).filter((f) => f.endsWith('.test.mjs')).map((f) => join(ici, f));
const r = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...fichiers], { stdio: 'inherit' });
process.exit(r.status ?? 1);
