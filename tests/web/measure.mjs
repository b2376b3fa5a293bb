// Measures the WebAssembly build: its speed in headless Chromium (threaded,
// and the one-thread engine of a page that is not isolated) and under
// Node.js beside the native engine's on the same positions, the page's
// download size, the time from opening the page to its first move, and how
// soon a stop ends the analysis. A benchmark, not a test: it prints figures.
//   node tests/web/measure.mjs [--movetime MS] [--positions FILE]
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { openBrowser, openPage, engineReady, pageFolder, repository } from './browser.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const movetime = Number(option('--movetime', 2000));
const positionsFile = option('--positions', join(repository, '../shared/tools/speed_positions.txt'));
const positions = readFileSync(positionsFile, 'utf8').split('\n')
  .map((line) => line.replace(/#.*/, '').trim()).filter(Boolean);

const npsOf = (lines) => Number(lines.filter((l) => / nps /.test(l)).at(-1).match(/ nps (\d+)/)[1]);

// An engine over pipes; nps(fen) is the nps of the last report of a movetime search.
async function pipeEngine(command, commandArgs) {
  const engine = spawn(command, commandArgs, { stdio: ['pipe', 'pipe', 'inherit'] });
  let buffer = '';
  let waiter = null;
  const lines = [];
  engine.stdout.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      lines.push(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (waiter && lines.at(-1).startsWith(waiter.prefix)) waiter.done();
    }
  });
  const until = (prefix) => new Promise((done) => { waiter = { prefix, done }; });
  const send = (line) => engine.stdin.write(line + '\n');
  send('uci');
  send('isready');
  await until('readyok');
  return {
    async nps(fen) {
      lines.length = 0;
      send('ucinewgame');
      send('position fen ' + fen);
      send('go movetime ' + movetime);
      await until('bestmove');
      return npsOf(lines);
    },
    close: () => send('quit'),
  };
}

// The engine of a page, measured the same way.
function pageEngine(tab) {
  return {
    nps: (fen) => tab.evaluate(async (position, ms) => {
      const engine = window.veldorPage.engine;
      const lines = [];
      const done = new Promise((resolve) => {
        const off = engine.onLine((line) => {
          lines.push(line);
          if (line.startsWith('bestmove')) { off(); resolve(); }
        });
      });
      engine.send('ucinewgame');
      engine.send('position fen ' + position);
      engine.send('go movetime ' + ms);
      await done;
      return Number(lines.filter((l) => / nps /.test(l)).at(-1).match(/ nps (\d+)/)[1]);
    }, fen, movetime),
    close() {},
  };
}

const geometricMean = (values) => Math.exp(values.reduce((sum, v) => sum + Math.log(v), 0) / values.length);

function sizes() {
  const rows = [];
  for (const name of readdirSync(pageFolder).sort()) {
    const bytes = readFileSync(join(pageFolder, name));
    rows.push({ name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  return rows;
}

const session = await openBrowser();
// The same page from a server without the isolation headers.
const plain = await openBrowser({ isolated: false });
try {
  console.log('== download size (bytes)');
  let raw = 0;
  let gzip = 0;
  for (const row of sizes()) {
    console.log(`${row.name.padEnd(20)} ${String(row.raw).padStart(9)} ${String(row.gzip).padStart(9)} gzip`);
    raw += row.raw;
    gzip += row.gzip;
  }
  console.log(`${'all'.padEnd(20)} ${String(raw).padStart(9)} ${String(gzip).padStart(9)} gzip`);

  console.log('== from opening the page to the engine ready, and to a played move (?fen&think=100)');
  for (let i = 0; i < 3; i++) {
    const { tab } = await openPage(session, '/?fen=' + encodeURIComponent(positions[0]) + '&think=100');
    await engineReady(tab);
    await tab.waitForFunction(() => window.veldorPage.firstMoveAt > 0, { polling: 10 });
    const [ready, moved] = await tab.evaluate(() => [window.veldorPage.readyAt, window.veldorPage.firstMoveAt]);
    console.log(`ready ${ready.toFixed(0)} ms, first move ${moved.toFixed(0)} ms (of which 100 ms thinking)`);
    await tab.close();
  }

  console.log('== stop to bestmove in the page, analysis of 3 lines stopped after 0.3 to 3 s');
  for (const [name, pages] of [['threaded', session], ['one thread', plain]]) {
    const { tab } = await openPage(pages, '/?mode=analyse');
    await engineReady(tab);
    await tab.select('#multipv', '3');
    const latencies = [];
    for (let i = 0; i < 12; i++) {
      await tab.click('#analysis-toggle');
      await new Promise((resolve) => setTimeout(resolve, 300 + (i % 4) * 900));
      await tab.click('#analysis-toggle');
      await tab.waitForFunction((n) => window.veldorPage.stopLatencies.length > n, { polling: 5 }, i);
      latencies.push(await tab.evaluate((n) => window.veldorPage.stopLatencies[n], i));
    }
    latencies.sort((a, b) => a - b);
    console.log(`${name}: ${latencies.map((l) => l.toFixed(1)).join(' ')} ms; median ${latencies[6].toFixed(1)}, most ${latencies.at(-1).toFixed(1)}`);
    await tab.close();
  }

  // Interleaved position by position, so that a drift in the machine's
  // speed falls on all three alike.
  console.log(`== nodes per second, go movetime ${movetime}, ${positions.length} positions, ` +
    'native / Node.js / Chromium / Chromium one thread');
  const { tab } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  const oneThread = (await openPage(plain, '/?mode=analyse')).tab;
  await engineReady(oneThread);
  const engines = [
    await pipeEngine(join(repository, 'build/bin/veldor'), []),
    await pipeEngine(process.execPath, [join(repository, 'build-wasm/bin/veldor.js')]),
    pageEngine(tab),
    pageEngine(oneThread),
  ];
  const figures = [[], [], [], []];
  for (const fen of positions) {
    for (const [i, engine] of engines.entries()) figures[i].push(await engine.nps(fen));
    const [native, node, chromium, single] = figures.map((f) => f.at(-1));
    console.log(`${String(native).padStart(9)} ${String(node).padStart(9)} ${String(chromium).padStart(9)} ` +
      `${String(single).padStart(9)}  node ${(node / native).toFixed(2)} chromium ${(chromium / native).toFixed(2)} ` +
      `one thread ${(single / native).toFixed(2)}  ${fen}`);
  }
  // The page's engine with its helpers, on the first positions.
  const page = engines[2];
  for (const threads of [1, 2, 4]) {
    await tab.evaluate((n) => window.veldorPage.engine.send('setoption name Threads value ' + n), threads);
    const rates = [];
    for (const fen of positions.slice(0, 4)) rates.push(await page.nps(fen));
    console.log(`Chromium, Threads ${threads}: ${rates.join(' ')} nps`);
  }
  for (const engine of engines) engine.close();
  const ratio = (xs) => geometricMean(xs.map((x, i) => x / figures[0][i])).toFixed(2);
  console.log(`geometric mean of the ratios to native: Node.js ${ratio(figures[1])}, Chromium ${ratio(figures[2])}, ` +
    `Chromium one thread ${ratio(figures[3])}`);
} finally {
  await session.close();
  await plain.close();
}
