// The page as a daily tool, in headless Chromium: typing a position, a
// phone's screen, play and analysis taken up again, the clock, variations,
// PGN in, a review, and a reload that keeps it all. Each case is what a
// person sees on the page, the moves replayed through chess.js.
//   node --test tests/web/        (after the WebAssembly build)
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openBrowser, openPage, engineReady, closeTabs } from './browser.mjs';
import { Chess, PHONE, screenshots, replay, gameOf, text, isReady, drag } from './board.mjs';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session.close(); });
afterEach(async () => { await closeTabs(session); });

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const moveList = (tab) => tab.$$eval('#moves > span.move', (spans) => spans.map((span) => span.textContent));
const variations = (tab) => tab.$$eval('#moves .variation', (lines) => lines.map((line) => line.textContent.trim()));
const plies = (tab, n) => tab.waitForFunction((count) => window.veldorPage.game().moves.length === count, { timeout: 60000 }, n);

// Moves made on the analysis board by dragging, each waited for.
async function dragMoves(tab, moves) {
  for (const move of moves) {
    const before = await tab.$eval('#fen', (input) => input.value);
    await drag(tab, move.slice(0, 2), move.slice(2, 4));
    await tab.waitForFunction((fen) => document.getElementById('fen').value !== fen, {}, before);
  }
}

test('a FEN is typed into its field, with the keys people use there, and a board alone is taken as White to move', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  await tab.click('#fen');
  await tab.keyboard.down('Control');
  await tab.keyboard.press('a');
  await tab.keyboard.up('Control');
  await tab.keyboard.press('Backspace');
  assert.equal(await tab.$eval('#fen', (input) => input.value), '', 'Ctrl+A and Backspace empty the field');
  const cases = [
    { typed: '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1', fen: '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1' },
    { typed: 'r3k3/8/8/8/8/8/8/4K2R', fen: 'r3k3/8/8/8/8/8/8/4K2R w - - 0 1' },
  ];
  for (const { typed, fen } of cases) {
    await tab.$eval('#fen', (input) => input.select());
    await tab.keyboard.type(typed);
    assert.equal(await tab.$eval('#fen', (input) => input.value), typed);
    await tab.keyboard.press('Enter');
    await tab.waitForFunction((start) => window.veldorPage.game().startFen === start, {}, fen);
    assert.equal(await text(tab, '#fen-message'), '');
  }
  assert.deepEqual(errors, []);
});

test('at phone width nothing slides sideways, and after 30 moves the board and both clocks are still in view', async () => {
  const { tab, errors } = await openPage(session, '/?selfplay=1&tc=0.5%2B0.1', PHONE);
  // Against the screen's width: a phone widens its layout to hold what sticks out.
  assert.equal(await tab.evaluate(() => document.documentElement.scrollWidth), PHONE.width);
  await tab.evaluate(() => scrollBy(60, 0));
  assert.equal(await tab.evaluate(() => scrollX), 0, 'the page does not slide');
  // The page is where the person left it on every reply: at the top.
  const seen = [];
  for (let ply = 10; ply <= 60; ply += 10) {
    await tab.waitForFunction((n) => window.veldorPage.game().moves.length >= n || window.veldorPage.game().result,
      { timeout: 120000, polling: 100 }, ply);
    seen.push(await tab.evaluate(() => scrollY));
    if ((await gameOf(tab)).result) break;
  }
  const { moves, result } = await gameOf(tab);
  assert.ok(moves.length >= 60 || result, 'thirty moves each, or the game ended');
  assert.deepEqual(seen, seen.map(() => 0), 'the page never scrolls itself');
  await tab.click('#flip');
  const inView = await tab.evaluate(() => ['cg-board', '#player-top .clock', '#player-bottom .clock'].map((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return box.top >= 0 && box.bottom <= visualViewport.height && box.left >= 0 && box.right <= visualViewport.width;
  }));
  assert.deepEqual(inView, [true, true, true], 'the board and both clocks on the screen');
  await tab.screenshot({ path: join(screenshots, 'phone-30-moves.png') });
  replay(await gameOf(tab));
  assert.deepEqual(errors, []);
});

test('the clock waits for the first move; settings apply at once before it and say they wait after it', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  await pause(1500);
  assert.equal(await text(tab, '#player-bottom .clock'), '5:00');
  assert.equal(await tab.$$eval('.clock.running', (clocks) => clocks.length), 0);
  await tab.select('#strength', '1320');
  assert.match(await text(tab, '#player-top .name'), /^Veldor \(Elo 1320\) · black$/);
  await drag(tab, 'e2', 'e4');
  await plies(tab, 2);
  // Your clock runs once Veldor has answered.
  await tab.waitForSelector('#player-bottom .clock.running');
  await tab.select('#strength', '1900');
  assert.match(await text(tab, '#play-note'), /apply from the next game/);
  assert.match(await text(tab, '#player-top .name'), /Elo 1320/);
  assert.deepEqual(errors, []);
});

test('Play, then Analyse, then Play takes the game up again where it stood', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  await drag(tab, 'e2', 'e4');
  await plies(tab, 2);
  await tab.click('#tab-analyse');
  // The analysis board has the game, and a move there is its own.
  assert.deepEqual((await gameOf(tab)).moves.length, 2);
  await drag(tab, 'g1', 'f3');
  await plies(tab, 3);
  await tab.click('#tab-play');
  assert.equal((await gameOf(tab)).moves.length, 2);
  assert.equal(await text(tab, '#status'), 'Your move');
  await drag(tab, 'd2', 'd4');
  await plies(tab, 4);
  const game = await gameOf(tab);
  assert.equal(game.moves[2], 'd2d4');
  replay(game);
  assert.deepEqual(errors, []);
});

test('another move in analysis starts a variation and keeps the main line; promote, delete and the keys', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  await dragMoves(tab, ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6', 'b5a4', 'g8f6']);
  assert.deepEqual(await moveList(tab), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6']);
  for (let i = 0; i < 4; i++) await tab.keyboard.press('ArrowLeft');
  await dragMoves(tab, ['f1c4']);
  assert.deepEqual(await moveList(tab), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6'], 'the main line stays');
  assert.deepEqual(await variations(tab), ['3. Bc4']);
  assert.equal(await text(tab, '#moves .current'), '3. Bc4');
  // ↑ goes to the main line's move there, ↓ back to the variation.
  await tab.keyboard.press('ArrowUp');
  assert.equal(await text(tab, '#moves .current'), 'Bb5');
  await tab.keyboard.press('ArrowDown');
  assert.equal(await text(tab, '#moves .current'), '3. Bc4');
  await tab.click('#promote');
  assert.deepEqual(await moveList(tab), ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4']);
  assert.deepEqual(await variations(tab), ['3. Bb5 a6 4. Ba4 Nf6']);
  await tab.keyboard.press('End');
  assert.equal((await gameOf(tab)).moves.length, 5);
  await tab.keyboard.press('Home');
  assert.equal(await tab.$eval('#fen', (input) => input.value), new Chess().fen());
  // A line clicked in the analysis panel becomes a variation as well.
  await tab.keyboard.press('ArrowRight');
  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => document.querySelectorAll('#lines li .pv span').length > 1, { timeout: 30000 });
  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => window.veldorPage.stopLatencies.length === 1);
  // The first move of a line other than the main line's e5.
  const first = await tab.$$eval('#lines li .pv span:first-child', (spans) => {
    const span = spans.find((token) => !token.textContent.endsWith(' e5'));
    span.click();
    return span.textContent.replace(/^\d+\.+ /, '');
  });
  assert.deepEqual(await moveList(tab), ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4']);
  assert.deepEqual(await variations(tab), ['1… ' + first, '3. Bb5 a6 4. Ba4 Nf6']);
  // Delete takes the move shown and all after it away: the line clicked,
  // then the main line's last move, whose variation takes its place.
  await tab.click('#delete-variation');
  assert.deepEqual(await variations(tab), ['3. Bb5 a6 4. Ba4 Nf6']);
  await tab.evaluate(() => [...document.querySelectorAll('#moves > span.move')].at(-1).click());
  await tab.click('#delete-variation');
  assert.deepEqual(await moveList(tab), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6']);
  assert.deepEqual(await variations(tab), []);
  assert.deepEqual(errors, []);
});

test('a reload brings back the analysis board with its variations, and a game in play with its clocks paused', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  await drag(tab, 'e2', 'e4');
  await plies(tab, 2);
  const played = await gameOf(tab);
  await tab.click('#tab-analyse');
  await dragMoves(tab, ['g1f3']);
  await tab.keyboard.press('ArrowLeft');
  await dragMoves(tab, ['d2d4']);
  await tab.click('#tab-play');
  await tab.reload({ waitUntil: 'load' });
  await engineReady(tab);
  assert.deepEqual(await gameOf(tab), played);
  assert.equal(await text(tab, '#status'), 'Your move: the clocks start again with it');
  const clock = await text(tab, '#player-bottom .clock');
  await pause(1200);
  assert.equal(await text(tab, '#player-bottom .clock'), clock, 'paused until the player moves');
  assert.equal(await tab.$$eval('.clock.running', (clocks) => clocks.length), 0);
  await tab.click('#tab-analyse');
  assert.deepEqual(await variations(tab), ['2. d4']);
  await tab.click('#tab-play');
  await drag(tab, 'g1', 'f3');
  await plies(tab, 4);
  replay(await gameOf(tab));
  assert.deepEqual(errors, []);
});

test('resign ends the game, abort is offered only before the second move, and a premove plays on the reply', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  assert.ok(!(await tab.$eval('#abort', (button) => button.disabled)));
  // With sounds on, made by the page itself as the moves come.
  await tab.click('#sounds');
  await drag(tab, 'e2', 'e4');
  // Set while Veldor thinks, played the moment it answers.
  await drag(tab, 'd2', 'd4');
  await plies(tab, 3);
  assert.equal((await gameOf(tab)).moves[2], 'd2d4');
  assert.ok(await tab.$eval('#abort', (button) => button.disabled));
  await plies(tab, 4);
  await tab.click('#resign');
  assert.equal(await text(tab, '#status'), 'White resigns (0-1)');
  assert.match(await tab.$eval('#pgn', (box) => box.value), /\[Result "0-1"\]/);
  // The finished game is kept, to be opened again after a reload.
  const played = await gameOf(tab);
  await tab.reload({ waitUntil: 'load' });
  await engineReady(tab);
  assert.deepEqual(await tab.$$eval('#finished option', (options) => options.map((option) => option.textContent)),
    ['Open…', 'Player · Veldor · 0-1']);
  assert.ok(await tab.$eval('#sounds', (box) => box.checked), 'the settings kept too');
  await tab.select('#finished', '0');
  assert.deepEqual((await gameOf(tab)).moves, played.moves);
  assert.equal(await tab.$eval('#tab-analyse', (button) => button.getAttribute('aria-pressed')), 'true');
  assert.deepEqual(errors, []);
});

test('a mated or stalemated position in analysis says so instead of thinking', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  const cases = [
    { fen: 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', says: 'Checkmate: Black has won', bar: 0 },
    { fen: 'k7/8/1Q6/8/8/8/8/K7 b - - 0 1', says: 'Stalemate: a draw', bar: 50 },
  ];
  await tab.click('#analysis-toggle');
  for (const { fen, says, bar } of cases) {
    await tab.$eval('#fen', (input, value) => { input.value = value; }, fen);
    await tab.click('#set-fen');
    await tab.waitForFunction((start) => window.veldorPage.game().startFen === start, {}, fen);
    await pause(500);
    assert.equal(await text(tab, '#analysis-summary'), says);
    assert.equal(await tab.$eval('#evalfill', (fill) => parseFloat(fill.style.height)), bar);
  }
  assert.deepEqual(errors, []);
});

const TWO_GAMES = `[Event "First"]
[White "Anna"]
[Black "Boris"]
[Result "1-0"]

1. e4 {the king's pawn} e5 (1... c5 2. Nf3) 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0

[Event "Second"]
[White "Carl"]
[Black "Dora"]
[Result "*"]

1. d4 d5 2. c4 *
`;

test('a pasted PGN with two games opens the first with its variation and comment, and the other on choice', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  await tab.$eval('#pgn', (box, value) => { box.value = value; box.dispatchEvent(new Event('input')); }, TWO_GAMES);
  await tab.click('#load-pgn');
  assert.deepEqual(await moveList(tab), ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);
  assert.deepEqual(await variations(tab), ['1… c5 2. Nf3']);
  assert.equal(await text(tab, '#status'), 'White wins by checkmate (1-0)');
  assert.deepEqual(await tab.$$eval('#pgn-games option', (options) => options.map((option) => option.textContent)),
    ['1. Anna – Boris 1-0', '2. Carl – Dora *']);
  const written = await tab.$eval('#pgn', (box) => box.value);
  assert.match(written, /\[White "Anna"\]/);
  assert.match(written, /1\. e4 \{the king's pawn\} 1\.\.\. e5 \(1\.\.\. c5 2\. Nf3\) 2\. Qh5/);
  await tab.select('#pgn-games', '1');
  assert.deepEqual(await moveList(tab), ['d4', 'd5', 'c4']);
  // A file dropped on the page opens the same way.
  await tab.evaluate((pgn) => {
    const data = new DataTransfer();
    data.items.add(new File([pgn], 'games.pgn', { type: 'application/x-chess-pgn' }));
    document.querySelector('cg-board').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, TWO_GAMES.slice(TWO_GAMES.indexOf('[Event "Second"]')));
  await tab.waitForFunction(() => document.querySelectorAll('#pgn-games option').length === 1);
  assert.deepEqual(await moveList(tab), ['d4', 'd5', 'c4']);
  assert.ok(await tab.$eval('#pgn-games', (picker) => picker.hidden), 'one game: nothing to pick');
  assert.match(await tab.$eval('#pgn', (box) => box.value), /\[White "Carl"\]/);
  // A PGN with an illegal move is refused, naming the move.
  await tab.$eval('#pgn', (box) => { box.value = '1. e4 e4'; box.dispatchEvent(new Event('input')); });
  await tab.click('#load-pgn');
  assert.equal(await text(tab, '#pgn-message'), 'PGN refused: the move e4 at 1... is not legal there');
  assert.deepEqual(await moveList(tab), ['d4', 'd5', 'c4']);
  assert.deepEqual(errors, []);
});

test('a ?pgn= link with &review=1 reviews the game: the blunder marked ??, its graph drawn, the better line given', async (t) => {
  const pgn = '[White "Anna"]\n[Black "Boris"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
  const { tab, errors } = await openPage(session, '/?pgn=' + encodeURIComponent(pgn) + '&review=1');
  await engineReady(tab);
  await tab.waitForSelector('#review svg[role="img"]', { timeout: 120000 });
  const list = await moveList(tab);
  assert.deepEqual(list.map((move) => move.replace(/[?!]+$/, '')), ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);
  assert.equal(list[5], 'Nf6??');
  assert.equal(list[6], 'Qxf7#', 'the mate is the best move there');
  // Each move shows its evaluation beside it: after the blunder, White mates in one.
  const shown = await tab.$$eval('#moves > span.move', (spans) => spans.map((span) => span.dataset.eval));
  assert.equal(shown.length, 7);
  assert.ok(shown.every((evaluation) => /^(-?\d+\.\d\d|#-?\d+)$/.test(evaluation)), shown.join(' '));
  assert.equal(shown[5], '#1');
  const graph = await tab.$eval('#review svg', (svg) => ({ label: svg.getAttribute('aria-label'), dots: svg.querySelectorAll('circle').length }));
  assert.match(graph.label, /^Evaluation graph from White's side over 7 moves: 1 blunders?/);
  assert.equal(graph.dots, 8, 'a dot for each position');
  const marked = await tab.$$eval('#review li', (items) => items.map((item) => item.textContent));
  const blunder = marked.find((line) => line.startsWith('3... Nf6?? blunder'));
  assert.ok(blunder, marked.join('\n'));
  assert.match(blunder, /→ #1\. Better: 3\.\.\. /);
  t.diagnostic(marked.join('\n'));
  // The engine's better move is a variation of the blunder now.
  const better = blunder.match(/Better: 3\.\.\. (\S+)/)[1];
  assert.ok((await variations(tab)).some((line) => line.startsWith('3… ' + better)));
  await tab.screenshot({ path: join(screenshots, 'review.png') });
  // A click on the graph's fourth dot goes to the position after 2. Qh5.
  await tab.$$eval('#review circle', (dots) => dots[3].dispatchEvent(new MouseEvent('click')));
  assert.match(await text(tab, '#moves .current'), /^Qh5/);
  assert.equal(await tab.$$eval('#review circle', (dots) => dots.findIndex((dot) => dot.classList.contains('current'))), 3);
  // A review stops when asked, leaving the engine ready.
  await tab.select('#review-depth', '14');
  await tab.click('#review-start');
  assert.equal(await text(tab, '#review-start'), 'Stop the review');
  await tab.click('#review-start');
  assert.equal(await text(tab, '#review-start'), 'Review the game');
  assert.ok(await tab.$eval('#review-progress', (bar) => bar.hidden));
  assert.ok(await isReady(tab));
  const exported = await tab.$eval('#pgn', (box) => box.value);
  assert.match(exported, /Nf6 \$4 \{\[%eval #1\]\}/);
  assert.match(exported, /\[%eval -?\d+\.\d\d\]/);
  assert.match(exported, /\[White "Anna"\]/);
  assert.deepEqual(errors, []);
});
