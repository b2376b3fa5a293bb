// The page: play against Veldor or analyse with it, on one board.
import { Chessground } from 'chessground';
import { Chess } from 'chess.js';
import { startEngine } from './engine.js';
import { createClock, clockText } from './clock.js';
import {
  START_FEN, createGame, fenAt, shownFen, shownNode, atEnd, playMove, truncate, flagResult, readFen,
  goToNode, copyGame, deleteVariation, promoteVariation, sibling,
} from './game.js';
import { parseInfo, whiteScore, scoreText, whiteShare, sanLine, numberedMoves } from './lines.js';
import { readPgn, writePgn } from './pgn.js';
import { renderMoveList } from './movelist.js';
import { playSound, moveSound } from './sound.js';
import { loadSaved, save, withFinished } from './storage.js';
import { positionVerdict, applyReview } from './review.js';
import { reviewPanel } from './review-panel.js';
import { fillLevels, levelGo, replyPause } from './levels.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const COLOUR_NAME = { w: 'white', b: 'black' };
const other = (side) => (side === 'w' ? 'b' : 'w');

// What the tests read (window.veldorPage); people never need it.
const page = { ready: false, readyAt: 0, firstMoveAt: 0, stopLatencies: [], errors: [], log: [], illegal: [] };
window.veldorPage = page;
// Before the settings kept from the last visit are restored.
fillLevels($('strength'));

let engine = null;
// The game shown: the game in play in Play, the analysis board's otherwise.
let game = createGame();
let analysisGame = game;
page.game = () => ({ startFen: game.startFen, moves: game.moves.map((m) => m.uci), result: game.result });
let mode = 'play';
let orientation = 'white';
// The game against Veldor: who plays which side, and its clock.
// The game in play is kept apart from the analysis board's, so that a look
// at the analysis leaves it as it was.
const play = { engineSides: new Set(['b']), clock: null, active: false, elo: 0, token: 0, game: null, score: null, resumed: false };
// The game in play's moves when the analysis board last took a copy.
let analysedLine = null;
const lineText = (shown) => shown.moves.map((move) => move.uci).join(' ');
let finishedGames = [];
// The analysis: on or off, how many lines, the lines of the position shown.
const analysis = { on: false, multipv: 3, lines: [], fen: null, token: 0 };

const cg = Chessground($('board'), {
  fen: START_FEN,
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: true, showDests: true },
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
    opened(begin());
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
    opened(begin());
  });
}

async function opened(beginning) {
  await beginning;
  restoring = false;
  saveState();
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
function positionLine(ply, line = game.moves, startFen = game.startFen) {
  const moves = line.slice(0, ply).map((m) => m.uci);
  return 'position fen ' + startFen + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// ---- the board

function sideToMove(fen) {
  return fen.split(' ')[1];
}

function userMayMove() {
  if (mode === 'analyse') return true;
  return play.active && atEnd(game) && !game.result && !play.engineSides.has(sideToMove(shownFen(game)));
}

const humanSide = () => [...'wb'].find((side) => !play.engineSides.has(side));

// While Veldor thinks, the player may set up a move to be played on its reply.
function userMayPremove() {
  return mode === 'play' && play.active && atEnd(game) && !game.result && !!humanSide() &&
    play.engineSides.has(sideToMove(shownFen(game)));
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
  if (!mayMove && !userMayPremove()) cg.cancelPremove();
  cg.set({
    fen,
    orientation,
    turnColor: turn,
    check: chess.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: {
      color: mayMove ? turn : userMayPremove() ? COLOUR_NAME[humanSide()] : undefined,
      dests: mayMove ? legalDests(chess) : new Map(),
    },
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
  const move = playMove(game, uci);
  if (!move) return renderBoard();
  sound(move);
  if (mode === 'play') {
    // A game taken up again: the clocks wait for this move.
    play.resumed = false;
    play.clock.moved(other(sideToMove(shownFen(game))));
    return nextTurn();
  }
  refresh();
}

function sound(move) {
  if ($('sounds').checked) playSound(moveSound(move.san));
}

// ---- playing a game

async function begin() {
  const fen = params.get('fen');
  const read = fen ? readFen(fen) : null;
  const refusal = read ? read.refusal || (await engineRefusal(read.fen)) : null;
  if (refusal) showFenMessage('The link\'s position is refused: ' + refusal);
  const start = read && !refusal ? read.fen : START_FEN;
  // Veldor against itself, for the page's tests: ?selfplay=1&tc=MIN+SEC.
  if (engine && params.get('selfplay')) {
    play.engineSides = new Set(['w', 'b']);
    return newGame(params.get('tc') || '1+0.05', start);
  }
  if (params.get('pgn')) return loadPgnText(params.get('pgn'), { review: params.get('review') === '1' });
  if (!linked && restore()) return;
  // Without the engine only the analysis board is left.
  if (engine && !fen && params.get('mode') !== 'analyse') return newGame();
  setMode('analyse');
  analysisGame = game = createGame(start);
  refresh();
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
  play.resumed = false;
  play.score = null;
  play.lowTimeWarned = false;
  playNote('');
  pgnEdited = false;
  play.game = createGame(startFen);
  setMode('play');
  engine.send('ucinewgame');
  nextTurn();
}

function playerName(side) {
  if (!play.engineSides.has(side)) return 'You';
  return play.elo ? `Veldor (Elo ${play.elo})` : 'Veldor';
}

// The clocks start with the game's first move; a game taken up again after
// a reload waits for the player's move.
function nextTurn() {
  refresh();
  if (mode !== 'play' || !play.active) return;
  if (game.result) return endGame();
  const side = sideToMove(shownFen(game));
  if (game.moves.length > 0 && !play.resumed) play.clock.start(side);
  if (play.engineSides.has(side)) engineMove();
  else cg.playPremove();
}

function engineMove() {
  const clock = play.clock;
  const token = ++play.token;
  // One line: the analysis may have left more.
  const strength = ['setoption name MultiPV value 1', ...(play.elo
    ? ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value ' + play.elo]
    : ['setoption name UCI_LimitStrength value false'])];
  const go = levelGo(play.elo, `go wtime ${Math.round(clock.remaining('w'))} btime ${Math.round(clock.remaining('b'))}` +
    ` winc ${clock.increment} binc ${clock.increment}`);
  const takeScore = (line) => {
    const info = parseInfo(line);
    if (info && info.pv.length && !info.bound) play.score = info;
  };
  const asked = performance.now();
  const pause = replyPause(play.elo, clock.remaining(sideToMove(shownFen(game))));
  engine.search([...strength, positionLine(game.moves.length)], go, takeScore, (best) => {
    setTimeout(() => answer(best), pause - (performance.now() - asked));
  });
  function answer(best) {
    if (token !== play.token || !play.active || game.result) return;
    const side = sideToMove(shownFen(game));
    const move = playMove(game, best);
    if (!move) {
      page.illegal.push(best);
      status('Veldor answered an illegal move: ' + best);
      play.active = false;
      clock.pause();
      return refresh();
    }
    page.firstMoveAt = page.firstMoveAt || performance.now();
    sound(move);
    clock.moved(side);
    nextTurn();
  }
}

function endGame(result) {
  if (result) game.result = result;
  play.active = false;
  play.clock.pause();
  cg.cancelPremove();
  cancelSearches();
  if (game.result.score !== '*') finishedGames = withFinished(finishedGames, pgnText(game));
  refresh();
}

const PLAYER_WORD = { w: 'White', b: 'Black' };

function resign() {
  const side = humanSide();
  endGame({ score: side === 'w' ? '0-1' : '1-0', reason: PLAYER_WORD[side] + ' resigns' });
}

// Veldor takes a draw when its own latest score says it stands no better.
function offerDraw() {
  const score = play.score;
  const notBetter = score && (score.kind === 'mate' ? score.value < 0 : score.value <= 0);
  if (notBetter) return endGame({ score: '1/2-1/2', reason: 'Draw agreed' });
  playNote('Veldor declines the draw.');
}

function abort() {
  endGame({ score: '*', reason: 'Game aborted' });
}

function playerHasMoved() {
  const side = humanSide();
  return play.game.moves.some((move, ply) => sideToMove(fenAt(play.game, ply)) === side);
}

// Colour, clock and strength: a game the player has not moved in yet starts
// again with them at once; otherwise they wait for the next game, as the
// page says.
function settingChanged() {
  saveState();
  if (mode !== 'play' || !play.active || params.get('selfplay')) return;
  if (!playerHasMoved()) return newGame();
  playNote('The new colour, clock and strength apply from the next game.');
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
    if (side === humanSide() && play.clock.remaining(side) < 10000 && !play.lowTimeWarned) {
      play.lowTimeWarned = true;
      if ($('sounds').checked) playSound('low');
    }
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
  stopReview();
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
  // A mate or a stalemate has nothing to search: the panel says which.
  if (finalWord(fen)) {
    cancelSearches();
    return renderAnalysisControls();
  }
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
  $('review-start').textContent = review.running ? 'Stop the review' : 'Review the game';
  $('review-start').disabled = !page.ready;
  $('review-progress').hidden = !review.running;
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
  const final = finalWord(shownFen(game));
  $('analysis-summary').textContent = final ? final.text : best ? `depth ${best.depth} · ${formatNps(best.nps)}` : analysis.on ? 'thinking…' : '';
  const bar = $('evalbar');
  bar.classList.toggle('flipped', orientation === 'black');
  $('evalfill').style.height = (final ? final.share : best ? whiteShare(best.score) : 50) + '%';
  $('evaltext').textContent = best ? scoreText(best.score) : '';
  // The figure stands at the end of the side ahead.
  $('evaltext').classList.toggle('ahead-black', !!best && whiteShare(best.score) < 50);
  cg.setAutoShapes(analysisArrows());
}

// The verdict on a position without moves, with White's share of the bar.
function finalWord(fen) {
  const chess = new Chess(fen);
  if (chess.isCheckmate()) {
    const winner = other(chess.turn());
    return { text: `Checkmate: ${PLAYER_WORD[winner]} has won`, share: winner === 'w' ? 100 : 0 };
  }
  if (chess.isStalemate()) return { text: 'Stalemate: a draw', share: 50 };
  return null;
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

// A line clicked in the analysis: played on from the move shown, a new
// variation where the game went otherwise.
function playLine(moves) {
  heldStatus = null;
  for (const move of moves) if (!playMove(game, move.uci)) break;
  refresh();
}

// ---- the review

// Each position of the line shown searched to a fixed depth, one after the
// other; the marks, the evaluations and the better lines go into the game.
const review = { token: 0, running: false, game: null, verdicts: [], marked: [] };

function startReview() {
  if (!engine || !page.ready) return;
  if (review.running) return stopReview();
  stopAnalysis();
  cancelSearches();
  const reviewed = game;
  const line = game.moves.slice();
  const depth = $('review-depth').value;
  const verdicts = [];
  const token = ++review.token;
  review.running = true;
  const next = (ply) => {
    if (token !== review.token) return;
    $('review-progress').value = ply / (line.length + 1);
    if (ply > line.length) return finishReview(reviewed, line, verdicts);
    const node = ply ? line[ply - 1] : reviewed.root;
    const final = finalWord(node.fen);
    if (final) {
      verdicts.push({ ...positionVerdict(node.fen, null, final), node });
      return next(ply + 1);
    }
    let last = null;
    const take = (text) => {
      const info = parseInfo(text);
      if (info && info.pv.length && info.wdl && !info.bound) last = info;
    };
    const setup = ['setoption name UCI_LimitStrength value false', 'setoption name MultiPV value 1',
      'setoption name UCI_ShowWDL value true', positionLine(ply, line, reviewed.startFen)];
    engine.search(setup, 'go depth ' + depth, take, () => {
      verdicts.push({ ...positionVerdict(node.fen, last || { kind: 'cp', value: 0, wdl: [0, 1000, 0], pv: [] }), node });
      next(ply + 1);
    });
  };
  renderAnalysisControls();
  next(0);
}

function stopReview() {
  if (!review.running) return;
  review.token++;
  review.running = false;
  engine.cancel();
  renderAnalysisControls();
}

function finishReview(reviewed, line, verdicts) {
  review.running = false;
  review.game = reviewed;
  review.verdicts = verdicts;
  review.marked = applyReview(line, verdicts);
  refresh();
}

function renderReview() {
  const box = $('review');
  box.hidden = review.game !== game || mode !== 'analyse';
  if (!box.hidden) box.replaceChildren(...reviewPanel(review.verdicts, review.marked, shownNode(game), goToMove));
}

// ---- the mode, the move list, FEN and PGN

// The analysis board takes a copy of the game in play when it has moved on
// since the last look, and play resumes where it stood.
function setMode(next) {
  if (next !== mode) {
    cancelSearches();
    if (play.clock) play.clock.pause();
    cg.cancelPremove();
    if (mode === 'analyse') analysisGame = game;
  }
  if (next === 'analyse') {
    if (play.game && lineText(play.game) !== analysedLine) {
      analysisGame = copyGame(play.game);
      analysedLine = lineText(play.game);
    }
    game = analysisGame;
  } else if (play.game) {
    game = play.game;
  }
  mode = next;
  $('tab-play').setAttribute('aria-pressed', String(mode === 'play'));
  $('tab-analyse').setAttribute('aria-pressed', String(mode === 'analyse'));
  $('play-panel').hidden = mode !== 'play';
  $('analyse-panel').hidden = mode !== 'analyse';
  $('variation-tools').hidden = mode !== 'analyse';
  $('evalbar').hidden = mode !== 'analyse';
  refresh();
}

function cancelSearches() {
  play.token++;
  analysis.token++;
  review.token++;
  review.running = false;
  engine && engine.cancel();
}

function refresh() {
  renderBoard();
  renderMoveList($('moves'), game, goToMove);
  renderClocks();
  renderAnalysis();
  renderAnalysisControls();
  renderReview();
  $('fen').value = shownFen(game);
  if (!pgnEdited) $('pgn').value = pgnText(game);
  $('new-game').disabled = !engine;
  const playing = mode === 'play' && play.active && !!humanSide() && !game.result;
  $('take-back').disabled = !(mode === 'play' && game.moves.length > 0 && !!humanSide());
  $('resign').disabled = !playing;
  $('offer-draw').disabled = !playing;
  $('abort').disabled = !(playing && game.moves.length < 2);
  $('promote').disabled = !shownNode(game).parent;
  $('delete-variation').disabled = !shownNode(game).parent;
  if (game.result) status(game.result.reason + ' (' + game.result.score + ')');
  else if (mode === 'play' && play.active) status(turnText());
  else if (mode === 'analyse' && heldStatus) status(heldStatus);
  else if (mode === 'analyse') status((sideToMove(shownFen(game)) === 'w' ? 'White' : 'Black') + ' to move');
  if (mode === 'analyse') analyseShown();
  renderFinished();
  saveState();
}

// The finished games kept, to open on the analysis board.
function renderFinished() {
  $('finished-box').hidden = finishedGames.length === 0;
  const picker = $('finished');
  const kept = finishedGames.join('\n');
  if (picker.dataset.kept === kept) return;
  picker.dataset.kept = kept;
  const title = (pgn) => ['White', 'Black', 'Result'].map((tag) => (pgn.match(new RegExp(`\\[${tag} "([^"]*)"`)) || [])[1]).join(' · ');
  picker.replaceChildren(new Option('Open…', ''), ...finishedGames.map((pgn, i) => new Option(title(pgn), String(i))));
}

function turnText() {
  const side = sideToMove(shownFen(game));
  if (play.resumed && !play.engineSides.has(side)) return 'Your move: the clocks start again with it';
  return play.engineSides.has(side) ? 'Veldor is thinking…' : 'Your move';
}

// The game as PGN: the headers it was read with, or the page's own with
// the players' names in a game against Veldor.
function pgnText(shown) {
  const names = shown === play.game
    ? { White: playerName('w').replace('You', 'Player'), Black: playerName('b').replace('You', 'Player') } : {};
  const today = new Date().toISOString().slice(0, 10).replaceAll('-', '.');
  const result = shown.result ? shown.result.score : (shown.headers && shown.headers.Result) || '*';
  return writePgn(shown, shown.headers || { Event: 'Veldor in the browser', Date: today, ...names }, result);
}

function goTo(ply) {
  heldStatus = null;
  game.cursor = Math.max(0, Math.min(game.moves.length, ply));
  refresh();
}

function goToMove(node) {
  heldStatus = null;
  goToNode(game, node);
  refresh();
}

function changeVariation(change) {
  if (mode !== 'analyse') return;
  heldStatus = null;
  change(game);
  refresh();
}

// A word on the analysis board that stays until the next move or step.
let heldStatus = null;

function status(text) {
  $('status').textContent = text;
}

function playNote(text) {
  $('play-note').textContent = text;
}

function showFenMessage(text) {
  $('fen-message').textContent = text;
}

// A FEN from the box: refused with the rules' or the engine's reason, the
// position shown and the text typed staying as they were; accepted, it is
// analysed.
async function setFen() {
  const typed = $('fen').value;
  const read = readFen(typed);
  if (read.refusal) return showFenMessage('Position refused: ' + read.refusal);
  cancelSearches();
  const engineSays = await engineRefusal(read.fen);
  if (engineSays) {
    showFenMessage('Position refused by Veldor: ' + engineSays);
    refresh();
    $('fen').value = typed;
    return;
  }
  showFenMessage('');
  openOnAnalysisBoard(createGame(read.fen));
}

function openOnAnalysisBoard(opened) {
  heldStatus = null;
  pgnEdited = false;
  setMode('analyse');
  analysisGame = game = opened;
  refresh();
}

// ---- PGN in

// The text's games: the first one opened, a choice offered when there are
// more; review starts the review of the one opened.
let pgnGames = [];
let pgnEdited = false;

function loadPgnText(text, { review = false } = {}) {
  let games;
  try {
    games = readPgn(text);
  } catch (error) {
    return showPgnMessage('PGN refused: ' + error.message);
  }
  if (games.length === 0) return showPgnMessage('PGN refused: no game in it');
  pgnGames = games;
  const picker = $('pgn-games');
  picker.replaceChildren(...games.map(({ headers: tags }, i) =>
    new Option(`${i + 1}. ${tags.White || '?'} – ${tags.Black || '?'} ${tags.Result || ''}`.trim(), String(i))));
  picker.hidden = games.length < 2;
  openPgnGame(0);
  if (review) startReview();
}

function openPgnGame(index) {
  const { game: opened, headers: tags } = pgnGames[index];
  opened.headers = tags;
  showPgnMessage('');
  openOnAnalysisBoard(opened);
}

function showPgnMessage(text) {
  $('pgn-message').textContent = text;
}

// ---- kept across visits

const SETTINGS = ['colour', 'timecontrol', 'strength', 'multipv', 'sounds'];
// Nothing is kept until the page has opened what the last visit left, nor
// by a page a link opened on a position, a game or a mode of its own.
let restoring = true;
const linked = ['fen', 'pgn', 'mode', 'selfplay'].some((name) => params.has(name));

function boardRecord(kept) {
  return { pgn: pgnText(kept), path: kept.moves.slice(0, kept.cursor).map((move) => move.uci) };
}

function boardOf(record) {
  const [{ game: kept, headers: tags }] = readPgn(record.pgn);
  kept.headers = tags;
  let node = kept.root;
  for (const uci of record.path) node = node.children.find((child) => child.uci === uci) || node;
  goToNode(kept, node);
  return kept;
}

function saveState() {
  if (restoring || linked) return;
  const inPlay = play.game && play.active;
  const clock = play.clock;
  save({
    mode,
    settings: Object.fromEntries(SETTINGS.map((id) => [id, id === 'sounds' ? $(id).checked : $(id).value])),
    analysis: boardRecord(mode === 'analyse' ? game : analysisGame),
    analysedLine,
    play: inPlay
      ? {
        ...boardRecord(play.game), engineSides: [...play.engineSides], elo: play.elo, orientation,
        base: clock.base, increment: clock.increment, left: { w: clock.remaining('w'), b: clock.remaining('b') },
      }
      : null,
    finished: finishedGames,
  });
}

// The page as the last visit left it; false when nothing was kept.
function restore() {
  const saved = loadSaved();
  if (!saved || !saved.analysis) return false;
  try {
    for (const [id, value] of Object.entries(saved.settings || {})) {
      if (id === 'sounds') $(id).checked = value;
      else if ($(id)) $(id).value = value;
    }
    analysis.multipv = Number($('multipv').value);
    finishedGames = saved.finished || [];
    analysedLine = saved.analysedLine ?? null;
    analysisGame = game = boardOf(saved.analysis);
    if (saved.play && engine) {
      const kept = saved.play;
      play.game = boardOf(kept);
      play.engineSides = new Set(kept.engineSides);
      play.elo = kept.elo;
      play.clock = createClock(kept.base, kept.increment, kept.left);
      play.active = true;
      play.resumed = play.game.moves.length > 0;
      orientation = kept.orientation;
    }
  } catch {
    return false;
  }
  if (saved.mode === 'play' && play.game) {
    setMode('play');
    nextTurn();
  } else if (saved.mode === 'play' && engine) {
    newGame();
  } else {
    setMode('analyse');
  }
  return true;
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

$('tab-play').onclick = () => {
  setMode('play');
  if (play.active) nextTurn();
};
$('tab-analyse').onclick = () => setMode('analyse');
$('new-game').onclick = () => newGame();
$('take-back').onclick = takeBack;
$('resign').onclick = resign;
$('offer-draw').onclick = offerDraw;
$('abort').onclick = abort;
for (const id of ['colour', 'timecontrol', 'strength']) $(id).onchange = settingChanged;
$('sounds').onchange = saveState;
$('analysis-toggle').onclick = () => (analysis.on ? stopAnalysis() : startAnalysis());
$('review-start').onclick = startReview;
$('multipv').onchange = (event) => {
  analysis.multipv = Number(event.target.value);
  analysis.lines = [];
  analysis.fen = null;
  analyseShown();
  renderAnalysis();
  saveState();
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
$('promote').onclick = () => changeVariation(promoteVariation);
$('delete-variation').onclick = () => changeVariation(deleteVariation);
$('flip').onclick = () => {
  orientation = orientation === 'white' ? 'black' : 'white';
  refresh();
};
$('set-fen').onclick = setFen;
$('fen').onkeydown = (event) => {
  if (event.key === 'Enter') setFen();
};
$('copy-fen').onclick = () => copy(shownFen(game));
$('pgn').oninput = () => { pgnEdited = true; };
$('load-pgn').onclick = () => loadPgnText($('pgn').value);
$('pgn-games').onchange = (event) => openPgnGame(Number(event.target.value));
$('finished').onchange = (event) => event.target.value && loadPgnText(finishedGames[Number(event.target.value)]);
$('copy-pgn').onclick = () => copy(pgnText(game));
$('download-pgn').onclick = () => download('veldor.pgn', pgnText(game));
// A PGN file or text dropped anywhere on the page opens on the analysis board.
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  const text = file ? await file.text() : event.dataTransfer.getData('text/plain');
  if (!text) return;
  $('pgn').value = text;
  loadPgnText(text);
});
const KEYS = {
  ArrowLeft: () => goTo(game.cursor - 1),
  ArrowRight: () => goTo(game.cursor + 1),
  Home: () => goTo(0),
  End: () => goTo(game.moves.length),
  ArrowUp: () => changeVariation((shown) => sibling(shown, -1)),
  ArrowDown: () => changeVariation((shown) => sibling(shown, 1)),
};
document.addEventListener('keydown', (event) => {
  if (event.target.closest('input, textarea, select') || !KEYS[event.key]) return;
  event.preventDefault();
  KEYS[event.key]();
});
addEventListener('pagehide', saveState);
setInterval(tickClocks, 100);

refresh();
startVeldor();
