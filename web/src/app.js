// The page: play against Veldor or analyse with it, on one board.
import { Chessground } from 'chessground';
import { Chess } from 'chess.js';
import { startEngine } from './engine.js';
import { createClock, clockText } from './clock.js';
import {
  START_FEN, createGame, fenAt, shownFen, atEnd, playMove, truncate, flagResult, pgnOf, checkFen,
} from './game.js';
import { parseInfo, whiteScore, scoreText, whiteShare, sanLine, numberedMoves } from './lines.js';
import { fillLevels, levelGo, replyPause } from './levels.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const COLOUR_NAME = { w: 'white', b: 'black' };
const other = (side) => (side === 'w' ? 'b' : 'w');

// What the tests read (window.veldorPage); people never need it.
const page = { ready: false, readyAt: 0, firstMoveAt: 0, stopLatencies: [], errors: [], log: [], illegal: [] };
window.veldorPage = page;

let engine = null;
let game = createGame();
page.game = () => ({ startFen: game.startFen, moves: game.moves.map((m) => m.uci), result: game.result });
let mode = 'play';
let orientation = 'white';
// The game against Veldor: who plays which side, and its clock.
const play = { engineSides: new Set(['b']), clock: null, active: false, elo: 0, token: 0 };
// The analysis: on or off, how many lines, the lines of the position shown.
const analysis = { on: false, multipv: 3, lines: [], fen: null, token: 0 };

const cg = Chessground($('board'), {
  fen: START_FEN,
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: false },
  animation: { duration: 150 },
  highlight: { lastMove: true, check: true },
});

// ---- the engine

function engineUnavailable() {
  if (typeof WebAssembly !== 'object') return 'This browser has no WebAssembly, which the engine needs. The board still works without it.';
  return null;
}

function startVeldor() {
  const reason = engineUnavailable();
  if (reason) {
    $('unsupported').textContent = reason;
    $('unsupported').hidden = false;
    // The banner moved the board: the board measures itself again.
    cg.redrawAll();
    setEngineState('unavailable');
    begin();
    return;
  }
  engine = startEngine((error) => {
    page.errors.push(error);
    setEngineState('failed: ' + error);
  });
  engine.onLine((line) => {
    page.log.push(line);
    if (page.log.length > 400) page.log.splice(0, 200);
    if (line.startsWith('option name Threads')) offerThreads(Number(line.split(' max ')[1]));
  });
  page.engine = engine;
  $('host-note').hidden = engine.threaded;
  engine.send('uci');
  engine.send('setoption name Hash value 64');
  engine.ready().then(() => {
    page.ready = true;
    page.readyAt = performance.now();
    setEngineState('ready');
    begin();
  });
}

function setEngineState(text) {
  $('engine-state').textContent = 'Veldor: ' + text;
}

function offerThreads(max) {
  const select = $('threads');
  select.replaceChildren();
  const cores = navigator.hardwareConcurrency || 1;
  for (let n = 1; n <= Math.min(max, cores); n++) select.append(new Option(String(n)));
}

// The position for the engine: the game's start and its moves up to ply.
function positionLine(ply) {
  const moves = game.moves.slice(0, ply).map((m) => m.uci);
  return 'position fen ' + game.startFen + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// ---- the board

function sideToMove(fen) {
  return fen.split(' ')[1];
}

function userMayMove() {
  if (mode === 'analyse') return true;
  return play.active && atEnd(game) && !game.result && !play.engineSides.has(sideToMove(shownFen(game)));
}

function legalDests(chess) {
  const dests = new Map();
  for (const move of chess.moves({ verbose: true })) {
    if (!dests.has(move.from)) dests.set(move.from, []);
    dests.get(move.from).push(move.to);
  }
  return dests;
}

function renderBoard() {
  const fen = shownFen(game);
  const chess = new Chess(fen);
  const turn = COLOUR_NAME[chess.turn()];
  const last = game.cursor > 0 ? game.moves[game.cursor - 1] : null;
  const mayMove = userMayMove();
  cg.set({
    fen,
    orientation,
    turnColor: turn,
    check: chess.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: { color: mayMove ? turn : undefined, dests: mayMove ? legalDests(chess) : new Map() },
  });
  cg.setAutoShapes(analysisArrows());
}

function onBoardMove(from, to) {
  const chess = new Chess(shownFen(game));
  const moves = chess.moves({ verbose: true }).filter((m) => m.from === from && m.to === to);
  if (moves.length === 0) return renderBoard();
  if (moves.length === 1) return userMove(moves[0].from + moves[0].to + (moves[0].promotion || ''));
  choosePromotion(chess.turn(), (piece) => (piece ? userMove(from + to + piece) : renderBoard()));
}

function choosePromotion(side, done) {
  const box = $('promotion');
  const glyphs = side === 'w' ? { q: '♕', r: '♖', b: '♗', n: '♘' } : { q: '♛', r: '♜', b: '♝', n: '♞' };
  box.replaceChildren();
  for (const [piece, glyph] of Object.entries(glyphs)) {
    const button = document.createElement('button');
    button.textContent = glyph;
    button.dataset.piece = piece;
    button.title = { q: 'Queen', r: 'Rook', b: 'Bishop', n: 'Knight' }[piece];
    button.onclick = (event) => { event.stopPropagation(); box.hidden = true; done(piece); };
    box.append(button);
  }
  box.onclick = () => { box.hidden = true; done(null); };
  box.hidden = false;
}

function userMove(uci) {
  heldStatus = null;
  if (mode === 'analyse' && !atEnd(game)) truncate(game, game.cursor);
  if (!playMove(game, uci)) return renderBoard();
  afterMove();
}

// ---- playing a game

async function begin() {
  const fen = params.get('fen');
  const refusal = fen ? checkFen(fen) || (await engineRefusal(fen)) : null;
  if (refusal) showFenMessage('The link\'s position is refused: ' + refusal);
  const start = fen && !refusal ? new Chess(fen).fen() : START_FEN;
  // Veldor against itself, for the page's tests: ?selfplay=1&tc=MIN+SEC.
  if (engine && params.get('selfplay')) {
    play.engineSides = new Set(['w', 'b']);
    return newGame(params.get('tc') || '1+0.05', start);
  }
  // Without the engine only the analysis board is left.
  if (engine && !fen && params.get('mode') !== 'analyse') return newGame();
  game = createGame(start);
  setMode('analyse', { keepGame: true });
  const think = Number(params.get('think'));
  if (engine && fen && !refusal && think > 0) thinkAndPlay(think);
}

// The link's "think": Veldor searches the position for that long and plays.
function thinkAndPlay(ms) {
  heldStatus = `Veldor thinks for ${ms} ms…`;
  status(heldStatus);
  const token = ++analysis.token;
  engine.search([positionLine(game.moves.length)], 'go movetime ' + ms, null, (best) => {
    if (token !== analysis.token) return;
    const move = playMove(game, best);
    if (!move) {
      page.illegal.push(best);
      heldStatus = 'Veldor answered an illegal move: ' + best;
    } else {
      page.firstMoveAt = page.firstMoveAt || performance.now();
      heldStatus = 'Veldor plays ' + move.san;
    }
    refresh();
  });
}

function timeControl(text) {
  // "3+2"; a link's plus sign arrives as a blank.
  const [minutes, seconds] = text.split(/[+ ]/).map(Number);
  return { base: minutes * 60000, increment: (seconds || 0) * 1000 };
}

function newGame(tcText, startFen = START_FEN) {
  if (!engine) return;
  cancelSearches();
  if (play.clock) play.clock.pause();
  if (!params.get('selfplay')) {
    let colour = $('colour').value;
    if (colour === 'random') colour = Math.random() < 0.5 ? 'w' : 'b';
    play.engineSides = new Set([other(colour)]);
    orientation = COLOUR_NAME[colour];
  }
  play.elo = Number($('strength').value);
  const tc = timeControl(tcText || $('timecontrol').value);
  play.clock = createClock(tc.base, tc.increment);
  play.active = true;
  game = createGame(startFen);
  engine && engine.send('ucinewgame');
  setMode('play', { keepGame: true });
  nextTurn();
}

function playerName(side) {
  if (!play.engineSides.has(side)) return 'You';
  return play.elo ? `Veldor (Elo ${play.elo})` : 'Veldor';
}

function nextTurn() {
  refresh();
  if (mode !== 'play' || !play.active) return;
  const side = sideToMove(shownFen(game));
  if (game.result) return endGame();
  play.clock.start(side);
  if (play.engineSides.has(side)) engineMove();
}

function engineMove() {
  const clock = play.clock;
  const token = ++play.token;
  const strength = play.elo
    ? ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value ' + play.elo]
    : ['setoption name UCI_LimitStrength value false'];
  const go = levelGo(play.elo, `go wtime ${Math.round(clock.remaining('w'))} btime ${Math.round(clock.remaining('b'))}` +
    ` winc ${clock.increment} binc ${clock.increment}`);
  const asked = performance.now();
  const pause = replyPause(play.elo, clock.remaining(sideToMove(shownFen(game))));
  engine.search([...strength, positionLine(game.moves.length)], go, null, (best) => {
    setTimeout(() => answer(best), pause - (performance.now() - asked));
  });
  function answer(best) {
    if (token !== play.token || !play.active || game.result) return;
    const side = sideToMove(shownFen(game));
    if (!playMove(game, best)) {
      page.illegal.push(best);
      status('Veldor answered an illegal move: ' + best);
      play.active = false;
      clock.pause();
      return refresh();
    }
    page.firstMoveAt = page.firstMoveAt || performance.now();
    clock.moved(side);
    nextTurn();
  }
}

function afterMove() {
  if (mode === 'play') {
    play.clock.moved(other(sideToMove(shownFen(game))));
    return nextTurn();
  }
  refresh();
}

function endGame(result) {
  if (result) game.result = result;
  play.active = false;
  play.clock.pause();
  cancelSearches();
  refresh();
}

function takeBack() {
  if (mode !== 'play' || !play.clock || game.moves.length === 0) return;
  cancelSearches();
  const human = [...'wb'].find((side) => !play.engineSides.has(side));
  if (!human) return;
  // Back to the latest position where it is the player's move.
  let ply = game.moves.length - 1;
  while (ply > 0 && sideToMove(fenAt(game, ply)) !== human) ply--;
  if (sideToMove(fenAt(game, ply)) !== human) return;
  play.clock.pause();
  truncate(game, ply);
  play.active = true;
  nextTurn();
}

function tickClocks() {
  if (mode === 'play' && play.active && play.clock) {
    const side = play.clock.running();
    if (side && play.clock.remaining(side) <= 0) endGame(flagResult(game.chess, side));
  }
  renderClocks();
}

function renderClocks() {
  const bottom = orientation === 'white' ? 'w' : 'b';
  for (const [id, side] of [['player-bottom', bottom], ['player-top', other(bottom)]]) {
    const box = $(id);
    const showClock = mode === 'play' && play.clock;
    box.querySelector('.name').textContent = mode === 'play' ? `${playerName(side)} · ${COLOUR_NAME[side]}` : COLOUR_NAME[side];
    const clock = box.querySelector('.clock');
    clock.textContent = showClock ? clockText(play.clock.remaining(side)) : '';
    clock.classList.toggle('running', !!showClock && play.clock.running() === side);
    clock.classList.toggle('low', !!showClock && play.clock.remaining(side) < 10000 && play.clock.running() === side);
  }
}

// ---- analysis

function startAnalysis() {
  analysis.on = true;
  analyseShown();
}

function stopAnalysis() {
  analysis.on = false;
  engine && engine.stop();
  renderAnalysisControls();
}

// Restarts the analysis on the position shown, when it is on.
function analyseShown() {
  if (!engine || !page.ready || mode !== 'analyse' || !analysis.on) return;
  const fen = shownFen(game);
  if (analysis.fen !== fen) analysis.lines = [];
  analysis.fen = fen;
  const token = ++analysis.token;
  engine.search(
    ['setoption name UCI_LimitStrength value false', 'setoption name MultiPV value ' + analysis.multipv, positionLine(game.cursor)],
    'go infinite',
    (line) => token === analysis.token && takeInfo(line, fen),
    (best, sinceStop) => {
      if (sinceStop > 0 && sinceStop < 1e6) page.stopLatencies.push(sinceStop);
      if (token === analysis.token) renderAnalysisControls();
    },
  );
  renderAnalysisControls();
}

// Only the figures are taken as the lines come; the moves are put into
// standard notation when the lines are drawn, at most once a frame, so that
// a burst of lines never holds up the page's reading of the next ones.
function takeInfo(line, fen) {
  const info = parseInfo(line);
  if (!info || info.pv.length === 0 || info.multipv > analysis.multipv) return;
  analysis.lines[info.multipv - 1] = { depth: info.depth, score: whiteScore(info, sideToMove(fen)), pv: info.pv, nps: info.nps };
  scheduleAnalysisRender();
}

// The moves of a line in standard notation, kept with it once worked out.
function lineMoves(line) {
  if (!line.moves) line.moves = numberedMoves(analysis.fen, sanLine(analysis.fen, line.pv));
  return line.moves;
}

let renderPending = false;
function scheduleAnalysisRender() {
  if (renderPending) return;
  renderPending = true;
  requestAnimationFrame(() => {
    renderPending = false;
    renderAnalysis();
  });
}

function renderAnalysisControls() {
  $('analysis-toggle').textContent = analysis.on ? 'Stop' : 'Start';
  $('analysis-toggle').disabled = !page.ready;
}

function renderAnalysis() {
  const list = $('lines');
  list.replaceChildren();
  const lines = analysis.fen === shownFen(game) ? analysis.lines.filter(Boolean) : [];
  for (const line of lines) {
    const item = document.createElement('li');
    const badge = document.createElement('span');
    badge.className = 'score' + (line.score.value < 0 ? ' black' : '');
    badge.textContent = scoreText(line.score);
    const pv = document.createElement('span');
    pv.className = 'pv';
    const moves = lineMoves(line);
    moves.forEach((move, i) => {
      const token = document.createElement('span');
      token.textContent = move.text;
      token.title = 'Play the line to here';
      token.onclick = () => playLine(moves.slice(0, i + 1));
      pv.append(token, ' ');
    });
    item.append(badge, pv);
    list.append(item);
  }
  const best = lines[0];
  $('analysis-summary').textContent = best ? `depth ${best.depth} · ${formatNps(best.nps)}` : analysis.on ? 'thinking…' : '';
  const bar = $('evalbar');
  bar.classList.toggle('flipped', orientation === 'black');
  $('evalfill').style.height = (best ? whiteShare(best.score) : 50) + '%';
  $('evaltext').textContent = best ? scoreText(best.score) : '';
  // The figure stands at the end of the side ahead.
  $('evaltext').classList.toggle('ahead-black', !!best && whiteShare(best.score) < 50);
  cg.setAutoShapes(analysisArrows());
}

function formatNps(nps) {
  return nps ? (nps / 1000).toFixed(0) + ' kN/s' : '';
}

function analysisArrows() {
  if (mode !== 'analyse' || analysis.fen !== shownFen(game)) return [];
  const best = analysis.lines[0];
  if (!best) return [];
  const uci = best.pv[0];
  return [{ orig: uci.slice(0, 2), dest: uci.slice(2, 4), brush: 'paleBlue' }];
}

function playLine(moves) {
  heldStatus = null;
  if (!atEnd(game)) truncate(game, game.cursor);
  for (const move of moves) if (!playMove(game, move.uci)) break;
  refresh();
}

// ---- the mode, the move list, FEN and PGN

function setMode(next, { keepGame = false } = {}) {
  if (next !== mode) cancelSearches();
  if (next === 'analyse' && play.active) {
    play.active = false;
    play.clock.pause();
  }
  mode = next;
  if (!keepGame) game.cursor = game.moves.length;
  $('tab-play').setAttribute('aria-pressed', String(mode === 'play'));
  $('tab-analyse').setAttribute('aria-pressed', String(mode === 'analyse'));
  $('play-panel').hidden = mode !== 'play';
  $('analyse-panel').hidden = mode !== 'analyse';
  $('evalbar').hidden = mode !== 'analyse';
  refresh();
}

function cancelSearches() {
  play.token++;
  analysis.token++;
  engine && engine.cancel();
}

function refresh() {
  renderBoard();
  renderMoves();
  renderClocks();
  renderAnalysis();
  renderAnalysisControls();
  $('fen').value = shownFen(game);
  $('pgn').value = pgnText();
  $('new-game').disabled = !engine;
  $('take-back').disabled = !(mode === 'play' && game.moves.length > 0 && [...'wb'].some((s) => !play.engineSides.has(s)));
  if (game.result) status(game.result.reason + ' (' + game.result.score + ')');
  else if (mode === 'play' && play.active) status(turnText());
  else if (mode === 'analyse' && heldStatus) status(heldStatus);
  else if (mode === 'analyse') status((sideToMove(shownFen(game)) === 'w' ? 'White' : 'Black') + ' to move');
  if (mode === 'analyse') analyseShown();
}

function turnText() {
  const side = sideToMove(shownFen(game));
  return play.engineSides.has(side) ? 'Veldor is thinking…' : 'Your move';
}

function pgnText() {
  const name = (side) => (mode === 'play' ? playerName(side).replace('You', 'Player') : '?');
  return pgnOf(game, name('w'), name('b'));
}

function renderMoves() {
  const box = $('moves');
  box.replaceChildren();
  const [, side, , , , fullmove] = game.startFen.split(' ');
  let number = Number(fullmove) || 1;
  const cell = (text, className) => {
    const span = document.createElement('span');
    span.textContent = text;
    span.className = className;
    box.append(span);
    return span;
  };
  if (side === 'b' && game.moves.length) { cell(number + '.', 'number'); cell('…', ''); }
  game.moves.forEach((move, i) => {
    const white = sideToMove(fenAt(game, i)) === 'w';
    if (white) cell(number + '.', 'number');
    const span = cell(move.san, 'move' + (game.cursor === i + 1 ? ' current' : ''));
    span.onclick = () => goTo(i + 1);
    if (!white) number++;
  });
  if (game.result) cell(game.result.score, 'result');
  const current = box.querySelector('.current');
  if (current) current.scrollIntoView({ block: 'nearest' });
}

function goTo(ply) {
  heldStatus = null;
  game.cursor = Math.max(0, Math.min(game.moves.length, ply));
  refresh();
}

// A word on the analysis board that stays until the next move or step.
let heldStatus = null;

function status(text) {
  $('status').textContent = text;
}

function showFenMessage(text) {
  $('fen-message').textContent = text;
}

// A FEN from the box: refused with the rules' or the engine's reason, the
// position shown staying as it was; accepted, it is analysed.
async function setFen() {
  const fen = $('fen').value.trim();
  const refusal = checkFen(fen);
  if (refusal) return showFenMessage('Position refused: ' + refusal);
  cancelSearches();
  const engineSays = await engineRefusal(fen);
  if (engineSays) {
    showFenMessage('Position refused by Veldor: ' + engineSays);
    return refresh();
  }
  showFenMessage('');
  heldStatus = null;
  game = createGame(new Chess(fen).fen());
  if (mode !== 'analyse') setMode('analyse', { keepGame: true });
  else refresh();
}

// The engine's errors on a position the rules library let pass (a king
// left in check, castling without its rook), or null.
async function engineRefusal(fen) {
  if (!engine || !page.ready) return null;
  engine.send('position fen ' + fen);
  const errors = (await engine.ready()).filter((note) => note.startsWith('error'));
  return errors.length ? errors.join('; ') : null;
}

function download(name, text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  link.download = name;
  link.click();
  URL.revokeObjectURL(link.href);
}

function copy(text) {
  if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
}

// ---- wiring

$('tab-play').onclick = () => setMode('play');
$('tab-analyse').onclick = () => setMode('analyse');
$('new-game').onclick = () => newGame();
$('take-back').onclick = takeBack;
$('analysis-toggle').onclick = () => (analysis.on ? stopAnalysis() : startAnalysis());
$('multipv').onchange = (event) => {
  analysis.multipv = Number(event.target.value);
  analysis.lines = [];
  analysis.fen = null;
  analyseShown();
  renderAnalysis();
};
$('threads').onchange = (event) => {
  if (!engine) return;
  const restart = analysis.on && mode === 'analyse';
  cancelSearches();
  engine.send('setoption name Threads value ' + event.target.value);
  if (restart) analyseShown();
  else if (mode === 'play' && play.active) nextTurn();
};
$('first').onclick = () => goTo(0);
$('back').onclick = () => goTo(game.cursor - 1);
$('forward').onclick = () => goTo(game.cursor + 1);
$('last').onclick = () => goTo(game.moves.length);
$('flip').onclick = () => {
  orientation = orientation === 'white' ? 'black' : 'white';
  refresh();
};
$('set-fen').onclick = setFen;
$('fen').onkeydown = (event) => event.key === 'Enter' && setFen();
$('copy-fen').onclick = () => copy(shownFen(game));
$('copy-pgn').onclick = () => copy(pgnText());
$('download-pgn').onclick = () => download('veldor.pgn', pgnText());
document.addEventListener('keydown', (event) => {
  if (event.target.closest('input, textarea, select')) return;
  if (event.key === 'ArrowLeft') goTo(game.cursor - 1);
  if (event.key === 'ArrowRight') goTo(game.cursor + 1);
});
setInterval(tickClocks, 100);
fillLevels($('strength'), localStorage);

refresh();
startVeldor();
