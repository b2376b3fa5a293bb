// The page's server: compressed answers where the browser accepts them, the
// same bytes once decoded; validators and 304s, so a return visit costs a
// few hundred bytes; and --host for an address other than the loopback.
//   node --test tests/web/        (after the WebAssembly build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve, chooseEncoding } from '../../web/serve.mjs';
import { openBrowser, engineReady, pageFolder, repository } from './browser.mjs';

// One request: its status, headers and the body's bytes as sent.
function get(origin, path, headers = {}) {
  return new Promise((done, fail) => {
    request(origin + path, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

const DECODERS = { br: brotliDecompressSync, gzip: gunzipSync, undefined: (bytes) => bytes };

let server;
let origin;
before(async () => {
  server = await serve(pageFolder, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server.close());

test('Accept-Encoding chooses brotli, else gzip, never an encoding weighed zero', () => {
  const cases = [
    ['gzip, deflate, br, zstd', 'br'],
    ['gzip, deflate', 'gzip'],
    ['br;q=0, gzip;q=0.5', 'gzip'],
    ['BR', 'br'],
    ['*', 'br'],
    ['identity', null],
    ['gzip;q=0', null],
    ['', null],
    [undefined, null],
  ];
  for (const [header, expected] of cases) assert.equal(chooseEncoding(header), expected, `Accept-Encoding: ${header}`);
});

test('each file comes compressed as accepted, decodes to its bytes, and a validator answers 304', async () => {
  for (const file of ['index.html', 'app.js', 'app.css', 'veldor.wasm', 'veldor-one-thread.wasm']) {
    const bytes = readFileSync(join(pageFolder, file));
    const tags = new Set();
    for (const accept of ['br, gzip', 'gzip', '']) {
      const answer = await get(origin, '/' + file, { 'Accept-Encoding': accept });
      const what = `${file} for "${accept}"`;
      assert.equal(answer.status, 200, what);
      assert.equal(answer.headers['content-encoding'], chooseEncoding(accept) ?? undefined, what);
      assert.ok(DECODERS[answer.headers['content-encoding']](answer.body).equals(bytes), what);
      if (accept) assert.ok(answer.body.length < bytes.length * 0.75, `${what}: ${answer.body.length} of ${bytes.length} bytes`);
      assert.match(answer.headers.vary, /Accept-Encoding/);
      assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
      tags.add(answer.headers.etag);
      // Again with the validators the browser keeps: nothing but headers.
      for (const validator of [{ 'If-None-Match': answer.headers.etag }, { 'If-Modified-Since': answer.headers['last-modified'] }]) {
        const again = await get(origin, '/' + file, { 'Accept-Encoding': accept, ...validator });
        assert.equal(again.status, 304, `${what} with ${Object.keys(validator)[0]}`);
        assert.equal(again.body.length, 0);
        assert.equal(again.headers.etag, answer.headers.etag);
      }
      const stale = await get(origin, '/' + file, { 'Accept-Encoding': accept, 'If-None-Match': '"0-0"' });
      assert.equal(stale.status, 200, `${what} with another version's tag`);
    }
    assert.equal(tags.size, 3, `${file}: each encoding its own tag`);
  }
  assert.equal((await get(origin, '/../serve.mjs')).status, 404);
  assert.equal((await get(origin, '/missing.js')).status, 404);
});

// Bytes the server has written, headers and bodies, over all its connections.
function countSentBytes(server) {
  const sockets = new Set();
  server.on('connection', (socket) => sockets.add(socket));
  return () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
}

test('a return visit to the page is answered by 304s, a few hundred bytes in all', async (t) => {
  const session = await openBrowser();
  try {
    const sent = countSentBytes(session.server);
    const tab = await session.browser.newPage();
    let answers = [];
    // The worker's requests too: the engine's loader and its WebAssembly.
    tab.on('response', (response) => response.url().startsWith(session.origin) &&
      answers.push({ url: response.url(), status: response.status(), encoding: response.headers()['content-encoding'] }));
    await tab.goto(session.origin + '/', { waitUntil: 'load' });
    await engineReady(tab);
    const firstBytes = sent();
    assert.ok(answers.some((a) => a.url.endsWith('/veldor.wasm') && a.status === 200 && a.encoding), 'the engine came compressed');
    answers = [];
    await tab.reload({ waitUntil: 'load' });
    await engineReady(tab);
    const returnBytes = sent() - firstBytes;
    t.diagnostic(`first visit ${firstBytes} bytes, return visit ${returnBytes} bytes over ${answers.length} answers`);
    const paths = new Set(answers.map((a) => new URL(a.url).pathname));
    for (const path of ['/', '/app.js', '/app.css', '/engine-worker.js', '/veldor.js', '/veldor.wasm']) assert.ok(paths.has(path), path);
    for (const answer of answers) assert.equal(answer.status, 304, answer.url);
    assert.ok(returnBytes < answers.length * 600, `${returnBytes} bytes for ${answers.length} answers`);
  } finally {
    await session.close();
  }
});

test('--host listens on the address asked for, and names the addresses to open', async () => {
  const server = spawn(process.execPath, [join(repository, 'web/serve.mjs'), pageFolder, '--port', '0', '--host', '0.0.0.0']);
  try {
    const printed = await new Promise((done, fail) => {
      let text = '';
      server.stdout.on('data', (chunk) => { text += chunk; if (text.endsWith('\n')) done(text); });
      server.on('exit', () => fail(new Error('the server ended: ' + text)));
    });
    const addresses = [...printed.matchAll(/http:\/\/\S+\//g)].map((m) => m[0]);
    assert.ok(addresses.length >= 1, printed);
    for (const address of addresses) {
      const answer = await get(address.replace('localhost', '127.0.0.1').slice(0, -1), '/');
      assert.equal(answer.status, 200, address);
    }
  } finally {
    server.kill();
  }
});
