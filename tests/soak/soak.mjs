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
import { Chess } from 'chess.js';
import { Engine, parseArgs, playAll, rng } from './soak_support.mjs';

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

async function playGame(index) {
  const opening = randomOpening(SEED + index);
  const chess = new Chess();
  for (const m of opening) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  const engines = { w: new Engine('white', ENGINE), b: new Engine('black', ENGINE) };
  const result = { index, opening: opening.join(' '), moves: 0, illegal: 0, timeLoss: 0, crash: 0,
                   minMarginMs: Infinity, maxThinkMs: 0, outcome: '' };
  const clock = { w: BASE_S * 1000, b: BASE_S * 1000 };
  const options = { Hash: HASH, Threads: THREADS };
  if (!(await engines.w.start(options)) || !(await engines.b.start(options))) {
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

const results = await playAll(GAMES, CONCURRENCY, playGame, args.verbose,
                              (r) => `game ${r.index}: ${r.outcome} after ${r.moves} moves (${r.opening})`);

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
