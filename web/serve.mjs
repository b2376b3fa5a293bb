// Serves the built page, by default on localhost and with the headers that
// make it cross-origin isolated (the threaded engine's shared memory needs
// them; without them the page runs its one-thread engine). Files go out
// compressed where the browser accepts it, with validators, so that a
// return visit costs a few hundred bytes of 304 answers.
//   node web/serve.mjs [folder] [--port N] [--host ADDRESS]
//   (folder: build-wasm/web, port 8080, host 127.0.0.1; --host 0.0.0.0
//   listens on every address, for a phone on the same network)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, gzip, constants } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.json', '.svg']);

export const ISOLATION_HEADERS = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};

const ENCODERS = {
  br: promisify((bytes, done) => brotliCompress(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 9 } }, done)),
  gzip: promisify((bytes, done) => gzip(bytes, { level: 9 }, done)),
};

// The encoding to send: brotli, else gzip, of those the request accepts
// with a nonzero weight; null for the bytes as they are.
export function chooseEncoding(acceptEncoding = '') {
  const accepted = new Set();
  for (const part of acceptEncoding.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const weight = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(weight && Number(weight.slice(2)) === 0)) accepted.add(name);
  }
  for (const name of ['br', 'gzip']) if (accepted.has(name) || accepted.has('*')) return name;
  return null;
}

// The bytes of a file as sent in one encoding, made once per version of it.
function encodedCache() {
  const cache = new Map();
  return async (file, version, encoding) => {
    const key = file + '\n' + encoding;
    const kept = cache.get(key);
    if (kept && kept.version === version) return kept.bytes;
    const raw = await readFile(file);
    const bytes = encoding ? await ENCODERS[encoding](raw) : raw;
    cache.set(key, { version, bytes });
    return bytes;
  };
}

// True when the request's If-None-Match names the tag, or, without one, its
// If-Modified-Since is not before the file's last change.
function unchanged(request, tag, modified) {
  const tags = request.headers['if-none-match'];
  if (tags) return tags.split(',').some((t) => t.trim().replace(/^W\//, '') === tag || t.trim() === '*');
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return Number.isFinite(since) && Math.floor(modified / 1000) * 1000 <= since;
}

// Listens on host (the loopback address unless told); port 0 takes a free
// one. Unisolated, it leaves the isolation headers out, as a host that is
// not set up would.
export function serve(folder, port, { isolated = true, host = '127.0.0.1' } = {}) {
  const isolation = isolated ? ISOLATION_HEADERS : {};
  const root = resolve(folder);
  const encoded = encodedCache();
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
      if (!file.startsWith(root + sep)) throw new Error('outside the folder');
      const facts = await stat(file);
      if (!facts.isFile()) throw new Error('not a file');
      const encoding = COMPRESSIBLE.has(extname(file)) ? chooseEncoding(request.headers['accept-encoding']) : null;
      const version = `${facts.size.toString(16)}-${Math.floor(facts.mtimeMs).toString(16)}`;
      const tag = `"${version}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        // Kept, but checked again on every use: a rebuilt page is seen at once.
        'Cache-Control': 'no-cache',
        ETag: tag,
        'Last-Modified': new Date(facts.mtimeMs).toUTCString(),
        Vary: 'Accept-Encoding',
        ...isolation,
      };
      if (unchanged(request, tag, facts.mtimeMs)) return response.writeHead(304, headers).end();
      const body = await encoded(file, version, encoding);
      if (encoding) headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain', ...isolation }).end('not found');
    }
  });
  return new Promise((done) => server.listen(port, host, () => done(server)));
}

// The addresses a browser elsewhere can open the page at.
function pageAddresses(host) {
  if (host !== '0.0.0.0' && host !== '::') return [host === '127.0.0.1' ? 'localhost' : host];
  const all = Object.values(networkInterfaces()).flat();
  return all.filter((a) => a.family === 'IPv4').map((a) => (a.internal ? 'localhost' : a.address));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 ? args.splice(at, 2)[1] : fallback;
  };
  const port = Number(option('--port', 8080));
  const host = option('--host', '127.0.0.1');
  const server = await serve(args[0] || 'build-wasm/web', port, { host });
  for (const address of pageAddresses(host)) {
    console.log(`Veldor's page: http://${address.includes(':') ? `[${address}]` : address}:${server.address().port}/`);
  }
}
