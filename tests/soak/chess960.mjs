// Chess960 soak: the engine plays itself, or an opponent, from random Chess960
// start positions at a fast time control, with UCI_Chess960 on. chess.js has
// no Chess960 castling, so the referee is another engine used only as a move
// lister: before every move it lists the legal moves ("go perft 1") of the
// game so far, and the move played must be one of them.
//
//   node tests/soak/chess960.mjs --engine build/bin/veldor --referee /usr/games/stockfish \
//        [--opponent /usr/games/stockfish] --games 20 --tc 1+0.01
//
// Exits non-zero on any illegal move, time loss, crash or hang.
import { Engine, parseArgs, playAll, rng } from './soak_support.mjs';

const args = parseArgs(process.argv.slice(2));
const ENGINE = args.engine ?? 'build/bin/veldor';
const REFEREE = args.referee ?? 'stockfish';
const OPPONENT = args.opponent ?? ENGINE;
const GAMES = Number(args.games ?? 4);
const [BASE_S, INC_S] = (args.tc ?? '1+0.01').split('+').map(Number);
const CONCURRENCY = Number(args.concurrency ?? 2);
const MAX_PLIES = Number(args.maxplies ?? 300);
const SEED = Number(args.seed ?? 1);
const HASH = Number(args.hash ?? 128);  // the engine's default
const HANG_MS = BASE_S * 1000 + 10000;

// The back rank of Chess960 start position n (0..959) in the usual numbering:
// the bishops, the queen and the knights from the digits of n, then rook,
// king, rook on the three squares left.
function backRank(n) {
  const rank = Array(8).fill(null);
  const free = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[2 * (n % 4) + 1] = 'B'; n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B'; n = Math.floor(n / 4);
  rank[free()[n % 6]] = 'Q'; n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const left = free();
  for (const k of knights) rank[left[k]] = 'N';
  const [r1, k, r2] = free();
  rank[r1] = 'R'; rank[k] = 'K'; rank[r2] = 'R';
  return { pieces: rank.join(''), rooks: [r2, r1] };
}

// Shredder-FEN of start position n: the castling field names the rook files.
function startFen(n) {
  const { pieces, rooks } = backRank(n);
  const files = rooks.map((f) => 'abcdefgh'[f]);
  const rights = files.map((f) => f.toUpperCase()).join('') + files.join('');
  return `${pieces.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${pieces} w ${rights} - 0 1`;
}

// The referee's view of a game: its legal moves, whether the side to move is
// in check, and the position part of its FEN with the fifty-move count.
async function refereeView(referee, position) {
  referee.send(`position ${position}`);
  referee.send('go perft 1');
  const listing = await referee.collect(/^Nodes searched/, 10000);
  referee.send('d');
  const display = await referee.collect(/^Checkers:/, 10000);
  if (!listing || !display) return null;
  const legal = listing.map((l) => l.match(/^([a-h][1-8][a-h][1-8][qrbn]?): \d+$/)).filter(Boolean).map((m) => m[1]);
  const fen = display.find((l) => l.startsWith('Fen: ')).slice(5).split(' ');
  const inCheck = display[display.length - 1].trim() !== 'Checkers:';
  return { legal, inCheck, placement: fen.slice(0, 4).join(' '), fifty: Number(fen[4]) };
}

async function playGame(index) {
  // Nearby seeds give nearby first draws: spread them apart.
  const random = rng(Math.imul(SEED * 104729 + index + 1, 2654435761));
  const number = Math.floor(random() * 960);
  const start = startFen(number);
  // With an opponent, the engine takes White in even games and Black in odd ones.
  const veldorSide = OPPONENT === ENGINE ? null : index % 2 === 0 ? 'w' : 'b';
  const isOpponent = (s) => veldorSide !== null && s !== veldorSide;
  const engines = {};
  for (const s of ['w', 'b']) engines[s] = new Engine(isOpponent(s) ? 'opponent' : 'veldor', isOpponent(s) ? OPPONENT : ENGINE);
  const referee = new Engine('referee', REFEREE);
  const result = { index, start: `${number} ${start}`, moves: 0, castlings: 0, illegal: 0, timeLoss: 0, crash: 0,
                   outcome: '' };
  const clock = { w: BASE_S * 1000, b: BASE_S * 1000 };
  for (const e of [engines.w, engines.b, referee]) {
    if (!(await e.start({ Hash: e === referee ? 16 : HASH, UCI_Chess960: 'true' }))) result.crash = 1;
  }
  if (result.crash) result.outcome = 'engine did not start';
  for (const e of Object.values(engines)) { e.send('ucinewgame'); e.send('isready'); }
  for (const e of Object.values(engines)) if (!(await e.expect(/^readyok$/, 5000))) result.crash = 1;

  const played = [];
  const seen = new Map();
  let side = 'w';
  while (!result.outcome && !result.crash) {
    const position = `fen ${start}` + (played.length ? ` moves ${played.join(' ')}` : '');
    const view = await refereeView(referee, position);
    if (!view) { result.crash = 1; result.outcome = 'referee failed'; break; }
    if (!view.legal.length) { result.outcome = view.inCheck ? `${side === 'w' ? 'black' : 'white'} mates` : 'stalemate'; break; }
    const repeats = (seen.get(view.placement) ?? 0) + 1;
    seen.set(view.placement, repeats);
    if (repeats >= 3) { result.outcome = 'draw by repetition'; break; }
    if (view.fifty >= 100) { result.outcome = 'draw by fifty moves'; break; }
    if (played.length >= MAX_PLIES) { result.outcome = 'adjudicated draw (length)'; break; }
    const engine = engines[side];
    engine.send(`position ${position}`);
    const started = Date.now();
    engine.send(`go wtime ${Math.max(clock.w, 0)} btime ${Math.max(clock.b, 0)} ` +
                `winc ${INC_S * 1000} binc ${INC_S * 1000}`);
    const line = await engine.expect(/^bestmove /, HANG_MS);
    const used = Date.now() - started;
    if (!line) { result.crash = 1; result.outcome = engine.exited ? `crash of ${engine.name}` : `hang of ${engine.name}`; break; }
    clock[side] -= used;
    if (clock[side] < 0) { result.timeLoss = 1; result.outcome = `${engine.name} lost on time`; break; }
    clock[side] += INC_S * 1000;
    const text = line.split(/\s+/)[1];
    if (!view.legal.includes(text)) {
      result.illegal = 1;
      result.outcome = `illegal move ${text} by ${engine.name} at ${position}`;
      break;
    }
    if (isCastling(view, text)) result.castlings++;
    played.push(text);
    result.moves++;
    side = side === 'w' ? 'b' : 'w';
  }
  for (const e of [engines.w, engines.b, referee]) if (!(await e.quit()) && !result.outcome.startsWith('crash')) {
    result.crash = 1;
    result.outcome += ` (${e.name} did not quit cleanly)`;
  }
  return result;
}

// King takes own rook: the destination holds a rook of the mover's colour.
function isCastling(view, text) {
  const rows = view.placement.split(' ')[0].split('/');
  const at = (square) => {
    let file = 0;
    for (const c of rows[8 - Number(square[1])]) {
      if (/\d/.test(c)) file += Number(c);
      else if ('abcdefgh'[file++] === square[0]) return c;
    }
    return null;
  };
  const mover = at(text.slice(0, 2)), target = at(text.slice(2, 4));
  return (mover === 'K' && target === 'R') || (mover === 'k' && target === 'r');
}

const results = await playAll(GAMES, CONCURRENCY, playGame, args.verbose,
                              (r) => `game ${r.index}: ${r.outcome} after ${r.moves} moves (start ${r.start})`);

const sum = (k) => results.reduce((a, r) => a + r[k], 0);
const outcomes = {};
for (const r of results) {
  const key = r.outcome.replace(/ at .*/, '');
  outcomes[key] = (outcomes[key] ?? 0) + 1;
}
console.log(`games ${results.length} moves ${sum('moves')} castlings ${sum('castlings')} time-losses ${sum('timeLoss')} ` +
            `illegal-moves ${sum('illegal')} crashes ${sum('crash')}`);
console.log('outcomes ' + JSON.stringify(outcomes));
const failures = sum('timeLoss') + sum('illegal') + sum('crash');
console.log(`chess960 soak: ${results.length - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
