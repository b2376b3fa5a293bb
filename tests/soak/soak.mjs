// Self-play soak test: the engine plays itself from varied openings at a fast
// time control, as a tournament manager would drive it, while chess.js referees
// every move independently of the engine's own move generator.
//
//   node tests/soak/soak.mjs --engine build/bin/veldor --games 200 --tc 1+0.01 [--threads 2]
//
// Hash is the engine's default, 128 MB (--hash to change it): a fresh
// process's first moves are where a large table used to cost time.
//
// Exits non-zero on any illegal move, time loss, crash or hang.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Chess } from 'chess.js';

const args = parseArgs(process.argv.slice(2));
const ENGINE = args.engine ?? 'build/bin/veldor';
const GAMES = Number(args.games ?? 4);
const [BASE_S, INC_S] = (args.tc ?? '1+0.01').split('+').map(Number);
const CONCURRENCY = Number(args.concurrency ?? 4);
const MAX_PLIES = Number(args.maxplies ?? 300);
const HASH = Number(args.hash ?? 128);
const THREADS = Number(args.threads ?? 1);
const SEED = Number(args.seed ?? 1);
// A reply that takes this long past the clock counts as a hang.
const HANG_MS = BASE_S * 1000 + 10000;

function parseArgs(list) {
  const out = {};
  for (let i = 0; i < list.length; i++) {
    if (list[i].startsWith('--')) out[list[i].slice(2)] = list[i + 1], i++;
  }
  return out;
}

// Small deterministic generator, so a failing game can be replayed by its seed.
function rng(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

// An opening of 4 to 9 random legal plies, skipping lines that already end the game.
function randomOpening(seed) {
  const random = rng(seed * 7919 + 17);
  for (;;) {
    const chess = new Chess();
    const plies = 4 + Math.floor(random() * 6);
    for (let i = 0; i < plies && !chess.isGameOver(); i++) {
      const moves = chess.moves({ verbose: true });
      chess.move(moves[Math.floor(random() * moves.length)]);
    }
    if (!chess.isGameOver()) return chess.history({ verbose: true }).map(uciText);
  }
}

const uciText = (m) => m.from + m.to + (m.promotion ?? '');

class Engine {
  constructor(name) {
    this.name = name;
    this.proc = spawn(ENGINE, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = [];
    this.waiters = [];
    this.exited = null;
    createInterface({ input: this.proc.stdout }).on('line', (line) => {
      this.lines.push(line);
      this.wake();
    });
    this.proc.on('exit', (code, signal) => {
      this.exited = { code, signal };
      this.wake();
    });
    this.proc.stdin.on('error', () => {});
  }
  wake() {
    for (const w of this.waiters.splice(0)) w();
  }
  send(line) {
    if (!this.exited) this.proc.stdin.write(line + '\n');
  }
  // Resolves with the first line matching re, or null on exit or timeout.
  async expect(re, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      while (this.lines.length) {
        const line = this.lines.shift();
        if (re.test(line)) return line;
      }
      if (this.exited) return null;
      const left = deadline - Date.now();
      if (left <= 0) return null;
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }
  async start() {
    this.send('uci');
    if (!(await this.expect(/^uciok$/, 5000))) return false;
    this.send(`setoption name Hash value ${HASH}`);
    if (THREADS !== 1) this.send(`setoption name Threads value ${THREADS}`);
    this.send('isready');
    return (await this.expect(/^readyok$/, 5000)) !== null;
  }
  async quit() {
    this.send('quit');
    const exited = await new Promise((resolve) => {
      if (this.exited) return resolve(true);
      const timer = setTimeout(() => resolve(false), 3000);
      this.proc.on('exit', () => { clearTimeout(timer); resolve(true); });
    });
    if (!exited) this.proc.kill('SIGKILL');
    return exited && this.exited.code === 0;
  }
}

async function playGame(index) {
  const opening = randomOpening(SEED + index);
  const chess = new Chess();
  for (const m of opening) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  const engines = { w: new Engine('white'), b: new Engine('black') };
  const result = { index, opening: opening.join(' '), moves: 0, illegal: 0, timeLoss: 0, crash: 0,
                   minMarginMs: Infinity, maxThinkMs: 0, outcome: '' };
  const clock = { w: BASE_S * 1000, b: BASE_S * 1000 };
  if (!(await engines.w.start()) || !(await engines.b.start())) {
    result.crash = 1;
    result.outcome = 'engine did not start';
  }
  for (const e of Object.values(engines)) { e.send('ucinewgame'); e.send('isready'); }
  for (const e of Object.values(engines)) if (!(await e.expect(/^readyok$/, 5000))) result.crash = 1;

  const played = [...opening];
  while (!result.outcome && !result.crash) {
    if (chess.isGameOver()) { result.outcome = describeEnd(chess); break; }
    if (played.length >= MAX_PLIES) { result.outcome = 'adjudicated draw (length)'; break; }
    const side = chess.turn();
    const engine = engines[side];
    engine.send(`position startpos moves ${played.join(' ')}`);
    const started = Date.now();
    engine.send(`go wtime ${Math.max(clock.w, 0)} btime ${Math.max(clock.b, 0)} ` +
                `winc ${INC_S * 1000} binc ${INC_S * 1000}`);
    const line = await engine.expect(/^bestmove /, HANG_MS);
    const used = Date.now() - started;
    if (!line) { result.crash = 1; result.outcome = engine.exited ? 'crash' : 'hang'; break; }
    result.maxThinkMs = Math.max(result.maxThinkMs, used);
    result.minMarginMs = Math.min(result.minMarginMs, clock[side] - used);
    clock[side] -= used;
    if (clock[side] < 0) { result.timeLoss = 1; result.outcome = `${engine.name} lost on time`; break; }
    clock[side] += INC_S * 1000;
    const text = line.split(/\s+/)[1];
    let move = null;
    try {
      move = chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
    } catch { move = null; }
    if (!move) { result.illegal = 1; result.outcome = `illegal move ${text} by ${engine.name} at ${chess.fen()}`; break; }
    played.push(text);
    result.moves++;
  }
  for (const e of Object.values(engines)) if (!(await e.quit()) && !result.outcome.startsWith('crash')) {
    result.crash = 1;
    result.outcome += ' (engine did not quit cleanly)';
  }
  return result;
}

function describeEnd(chess) {
  if (chess.isCheckmate()) return (chess.turn() === 'w' ? 'black' : 'white') + ' mates';
  if (chess.isStalemate()) return 'stalemate';
  if (chess.isThreefoldRepetition()) return 'draw by repetition';
  if (chess.isInsufficientMaterial()) return 'draw by material';
  return 'draw by fifty moves';
}

const results = [];
let next = 0;
async function worker() {
  while (next < GAMES) {
    const r = await playGame(next++);
    results.push(r);
    const bad = r.illegal || r.timeLoss || r.crash;
    if (bad || args.verbose) console.log(`game ${r.index}: ${r.outcome} after ${r.moves} moves (${r.opening})`);
  }
}
await Promise.all(Array.from({ length: Math.min(CONCURRENCY, GAMES) }, worker));

const sum = (k) => results.reduce((a, r) => a + r[k], 0);
const minMargin = Math.min(...results.map((r) => r.minMarginMs));
const maxThink = Math.max(...results.map((r) => r.maxThinkMs));
const outcomes = {};
for (const r of results) {
  const key = r.outcome.replace(/ at .*/, '');
  outcomes[key] = (outcomes[key] ?? 0) + 1;
}
console.log(`games ${results.length} moves ${sum('moves')} time-losses ${sum('timeLoss')} ` +
            `illegal-moves ${sum('illegal')} crashes ${sum('crash')} ` +
            `least-clock-left-ms ${minMargin} longest-move-ms ${maxThink}`);
console.log('outcomes ' + JSON.stringify(outcomes));
const failures = sum('timeLoss') + sum('illegal') + sum('crash');
console.log(`soak: ${results.length - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
