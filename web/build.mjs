// Bundles the page's script and styles, with the board and rules libraries,
// into the given folder:  node web/build.mjs OUT
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';

const out = process.argv[2];
if (!out) throw new Error('usage: node build.mjs OUTPUT_FOLDER');
const source = (name) => fileURLToPath(new URL('src/' + name, import.meta.url));

await build({
  entryPoints: [source('app.js'), source('app.css')],
  bundle: true,
  minify: true,
  format: 'esm',
  target: 'es2020',
  outdir: out,
  logLevel: 'warning',
});
