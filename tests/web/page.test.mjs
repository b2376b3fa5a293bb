// The page in headless Chromium: the engine in its worker, play, analysis,
// links and refusals, each checked the way a person would see it, and every
// move the page shows replayed through chess.js.
//   node --test tests/web/        (after the WebAssembly build)
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openBrowser, openPage, engineReady, closeTabs } from './browser.mjs';
import { Chess, PHONE, screenshots, replay, gameOf, text, isReady, squareCentre, drag } from './board.mjs';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session.close(); });
// A failed test leaves no tab behind to load the next one's engines.
afterEach(async () => { await closeTabs(session); });

test('the page loads without an error and its worker answers uciok and readyok', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  const log = await tab.evaluate(() => window.veldorPage.log);
  assert.ok(log.includes('uciok'));
  assert.ok(log.includes('id platform WebAssembly'));
  assert.ok(await tab.evaluate(() => self.crossOriginIsolated));
  assert.equal(await text(tab, '#status'), 'Your move');
  assert.deepEqual(errors, []);
  await tab.close();
});

// A "think" link plays one legal move of the position at once.
test('a ?fen=...&think= link plays a legal move of that position', async (t) => {
  const positions = [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
    '8/2P5/8/8/8/8/k7/4K3 w - - 0 1',           // the move is a promotion
    '4k3/8/8/8/8/8/3r4/R3K3 w Q - 0 1',          // in check: few moves
    'rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3',  // Black, en passant
  ];
  for (const fen of positions) {
    const { tab, errors } = await openPage(session, '/?fen=' + encodeURIComponent(fen) + '&think=300');
    await tab.waitForFunction(() => window.veldorPage.game().moves.length === 1, { timeout: 30000 });
    const game = await gameOf(tab);
    assert.equal(game.startFen, new Chess(fen).fen());
    const chess = replay(game);
    assert.equal(await tab.$eval('#fen', (input) => input.value), chess.fen());
    assert.match(await text(tab, '#status'), /^Veldor plays /);
    t.diagnostic(`${fen}: ${game.moves[0]}`);
    assert.deepEqual(errors, []);
    await tab.close();
  }
});

test('Veldor plays itself to the end of a game at a fast clock, every move legal, the result shown', async (t) => {
  const games = [
    { fen: '8/8/8/4k3/8/8/8/KQ6 w - - 0 1', tc: '0.2+0.05' },
    { fen: '8/8/8/4k3/8/8/8/R3K3 w - - 0 1', tc: '0.2+0.05' },
    { fen: '8/8/4k3/8/8/4K3/4P3/8 w - - 0 1', tc: '0.2+0.05' },
    { fen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', tc: '0.1+0' },
  ];
  for (const [i, { fen, tc }] of games.entries()) {
    const { tab, errors } = await openPage(session, `/?selfplay=1&tc=${encodeURIComponent(tc)}&fen=${encodeURIComponent(fen)}`);
    await tab.waitForFunction(() => window.veldorPage.game().result, { timeout: 240000, polling: 200 });
    const game = await gameOf(tab);
    const chess = replay(game);
    assert.deepEqual(await tab.evaluate(() => window.veldorPage.illegal), []);
    const status = await text(tab, '#status');
    assert.equal(status, `${game.result.reason} (${game.result.score})`);
    // A result by the rules is the rules' verdict on the last position.
    if (/checkmate/.test(status)) assert.ok(chess.isCheckmate());
    if (/stalemate/.test(status)) assert.ok(chess.isStalemate());
    if (/repetition/.test(status)) assert.ok(chess.isThreefoldRepetition());
    if (/fifty/.test(status)) assert.ok(chess.isDrawByFiftyMoves());
    if (/on time/.test(status)) assert.ok(!chess.isGameOver());
    assert.equal(await tab.$eval('#moves .result', (cell) => cell.textContent), game.result.score);
    t.diagnostic(`${fen} at ${tc}: ${status} after ${game.moves.length} plies`);
    if (i === 0) await tab.screenshot({ path: join(screenshots, 'play-selfplay.png') });
    assert.deepEqual(errors, []);
    await tab.close();
  }
});

test('a person plays a move and a promotion against Veldor; take back returns to the move before', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  await drag(tab, 'e2', 'e4');
  await tab.waitForFunction(() => window.veldorPage.game().moves.length === 2, { timeout: 30000 });
  await tab.screenshot({ path: join(screenshots, 'play.png') });
  // An illegal try leaves the game as it was (the board reports a move a
  // moment after the drop).
  await drag(tab, 'e4', 'e6');
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal((await gameOf(tab)).moves.length, 2);
  assert.equal(await tab.$eval('#fen', (input) => input.value), replay(await gameOf(tab)).fen());
  await tab.click('#take-back');
  await tab.waitForFunction(() => window.veldorPage.game().moves.length === 0);
  assert.equal(await text(tab, '#status'), 'Your move');
  // Black against a weakened Veldor, which moves first.
  await tab.select('#colour', 'b');
  await tab.select('#strength', '1320');
  await tab.click('#new-game');
  await tab.waitForFunction(() => window.veldorPage.game().moves.length === 1, { timeout: 30000 });
  replay(await gameOf(tab));
  assert.match(await text(tab, '#player-top .name'), /^Veldor \(Elo 1320\) · white$/);
  assert.deepEqual(errors, []);
  await tab.close();

  // A pawn on the seventh: the page asks which piece, and plays that one.
  const promoting = await openPage(session, '/?mode=analyse');
  const page = promoting.tab;
  await engineReady(page);
  await page.$eval('#fen', (input) => { input.value = '8/4P3/8/8/8/8/k7/4K3 w - - 0 1'; });
  await page.click('#set-fen');
  await page.waitForFunction(() => window.veldorPage.game().startFen.startsWith('8/4P3'));
  // Clicked, not dragged: a click on the pawn, then on its square.
  for (const name of ['e7', 'e8']) {
    const point = await squareCentre(page, name);
    await page.mouse.click(point.x, point.y);
  }
  await page.waitForSelector('#promotion:not([hidden]) button[data-piece="n"]');
  await page.click('#promotion button[data-piece="n"]');
  const game = await gameOf(page);
  assert.deepEqual(game.moves, ['e7e8n']);
  assert.deepEqual(promoting.errors, []);
  await page.close();
});

test('analysis shows three lines in standard notation, a clicked line plays on, and stop ends the search', async (t) => {
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  await tab.$eval('#fen', (input, value) => { input.value = value; }, fen);
  await tab.click('#set-fen');
  await tab.select('#multipv', '3');
  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => document.querySelectorAll('#lines li').length === 3 &&
    /depth (1[0-9]|[8-9])/.test(document.getElementById('analysis-summary').textContent), { timeout: 60000 });
  await tab.screenshot({ path: join(screenshots, 'analysis.png') });
  // Each line: a score from White's side and moves that chess.js plays from the position.
  const lines = await tab.$$eval('#lines li', (items) => items.map((item) => ({
    score: item.querySelector('.score').textContent,
    moves: [...item.querySelectorAll('.pv span')].map((span) => span.textContent),
  })));
  for (const line of lines) {
    assert.match(line.score, /^([+−]\d+\.\d\d|0\.00|#-?\d+)$/);
    const chess = new Chess(fen);
    for (const token of line.moves) chess.move(token.replace(/^\d+\.+ /, ''));
  }
  assert.equal(new Set(lines.map((line) => line.moves[0])).size, 3, 'three different first moves');
  assert.match(lines[0].moves[0], /^3\. /);
  const bar = await tab.$eval('#evalfill', (fill) => parseFloat(fill.style.height));
  assert.ok(bar > 0 && bar < 100);

  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => window.veldorPage.stopLatencies.length === 1);
  const latency = await tab.evaluate(() => window.veldorPage.stopLatencies[0]);
  t.diagnostic(`stop to bestmove inside the page: ${latency.toFixed(1)} ms`);
  assert.equal(await text(tab, '#analysis-toggle'), 'Start');

  // The second move of the first line, clicked: the board goes two moves on.
  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => document.querySelectorAll('#lines li .pv span').length > 2);
  const chosen = await tab.$eval('#lines li .pv span:nth-child(2)', (span) => { span.click(); return span.textContent; });
  const game = await gameOf(tab);
  assert.equal(game.moves.length, 2);
  const chess = replay(game);
  assert.equal(chess.history().at(-1), chosen.replace(/^\d+\.+ /, ''));
  await tab.click('#analysis-toggle');
  assert.deepEqual(errors, []);
  await tab.close();
});

test('a mate shows as #N from White\'s side, the bar all one colour', async () => {
  const cases = [
    { fen: 'k7/8/1K6/8/8/8/7Q/8 w - - 0 1', score: '#1', bar: 100 },
    { fen: 'K7/8/1k6/8/8/8/7q/8 b - - 0 1', score: '#-1', bar: 0 },
    { fen: '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', score: '#1', bar: 100 },
  ];
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  for (const { fen, score, bar } of cases) {
    await tab.$eval('#fen', (input, value) => { input.value = value; }, fen);
    await tab.click('#set-fen');
    await tab.waitForFunction((start) => window.veldorPage.game().startFen === start, {}, new Chess(fen).fen());
    await tab.click('#analysis-toggle');
    await tab.waitForFunction((want) => document.querySelector('#lines li .score')?.textContent === want, { timeout: 30000 }, score);
    assert.equal(await tab.$eval('#evalfill', (fill) => parseFloat(fill.style.height)), bar);
    await tab.click('#analysis-toggle');
  }
  assert.deepEqual(errors, []);
});

test('with two threads the analysis runs and stops, and the engine answers after', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  await tab.select('#threads', '2');
  for (let round = 1; round <= 2; round++) {
    await tab.click('#analysis-toggle');
    await tab.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, { timeout: 30000 });
    await tab.click('#analysis-toggle');
    await tab.waitForFunction((n) => window.veldorPage.stopLatencies.length === n, {}, round);
    assert.ok(await isReady(tab));
  }
  // A repeated uci names the threads the engine searches with.
  await tab.evaluate(() => window.veldorPage.engine.send('uci'));
  await tab.waitForFunction(() => window.veldorPage.log.includes('id threads 2'));
  assert.deepEqual(errors, []);
});

test('a refused FEN leaves the position and says why, whether the rules or the engine refuse it', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  const cases = [
    { fen: 'not a position', by: 'rules', reason: 'Invalid FEN: castling availability is invalid' },
    { fen: '8/8/8/8/8/8/8/8 w - - 0 1', by: 'rules', reason: 'Invalid FEN: missing white king' },
    { fen: 'P3k3/8/8/8/8/8/8/4K3 w - - 0 1', by: 'rules', reason: 'Invalid FEN: some pawns are on the edge rows' },
    { fen: 'k7/8/8/8/8/8/8/K6Q w - - 0 1', by: 'Veldor', reason: 'error positional: white captures king' },
    { fen: '4k3/8/8/8/8/8/8/4K3 w K - 0 1', by: 'Veldor', reason: 'error positional: illegal castling' },
  ];
  // The rules library's own words are the message.
  const rulesSay = (fen) => { try { new Chess(fen); return null; } catch (error) { return error.message; } };
  for (const { fen, by, reason } of cases) {
    if (by === 'rules') assert.equal(rulesSay(fen), reason);
    await tab.$eval('#fen', (input, value) => { input.value = value; }, fen);
    await tab.click('#set-fen');
    await tab.waitForFunction(() => document.getElementById('fen-message').textContent !== '');
    assert.equal(await text(tab, '#fen-message'), (by === 'rules' ? 'Position refused: ' : 'Position refused by Veldor: ') + reason);
    assert.equal((await gameOf(tab)).startFen, new Chess().fen());
    // The text stays to be put right, whoever refused it.
    assert.equal(await tab.$eval('#fen', (input) => input.value), fen);
    await tab.$eval('#fen-message', (message) => { message.textContent = ''; });
  }
  // A link's position refused the same ways.
  for (const { fen, reason } of cases) {
    const link = await openPage(session, '/?fen=' + encodeURIComponent(fen) + '&think=100');
    await link.tab.waitForFunction(() => document.getElementById('fen-message').textContent !== '');
    assert.equal(await text(link.tab, '#fen-message'), 'The link\'s position is refused: ' + reason);
    assert.equal((await gameOf(link.tab)).startFen, new Chess().fen());
    assert.deepEqual(link.errors, []);
    await link.tab.close();
  }
  assert.deepEqual(errors, []);
  await tab.close();
});

test('a flood of clicks and lines during a search never wedges the engine', async () => {
  const { tab, errors } = await openPage(session, '/?mode=analyse');
  await engineReady(tab);
  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => document.querySelectorAll('#lines li').length > 0, { timeout: 30000 });
  await tab.evaluate(async () => {
    const engine = window.veldorPage.engine;
    const buttons = ['analysis-toggle', 'forward', 'back', 'flip'];
    for (let i = 0; i < 400; i++) {
      document.getElementById(buttons[i % buttons.length]).click();
      if (i % 3 === 0) engine.send('isready');
      if (i % 50 === 0) await new Promise((resolve) => setTimeout(resolve, 0));
    }
    // More lines than the ring holds at once: the page keeps the rest for later.
    for (let i = 0; i < 20000; i++) engine.send('isready');
  });
  assert.ok(await isReady(tab));
  // It still analyses and still stops.
  await tab.evaluate(() => { if (document.getElementById('analysis-toggle').textContent === 'Start') document.getElementById('analysis-toggle').click(); });
  await tab.waitForFunction(() => document.querySelectorAll('#lines li').length > 0, { timeout: 30000 });
  const stops = await tab.evaluate(() => window.veldorPage.stopLatencies.length);
  await tab.click('#analysis-toggle');
  await tab.waitForFunction((n) => window.veldorPage.stopLatencies.length > n, {}, stops);
  assert.ok(await isReady(tab));
  assert.deepEqual(errors, []);
  await tab.close();
});

test('a reload in mid-search starts clean, and two tabs each have their own engine', async () => {
  const one = await openPage(session, '/?mode=analyse');
  const two = await openPage(session, '/?mode=analyse');
  await Promise.all([engineReady(one.tab), engineReady(two.tab)]);
  // The tab behind draws nothing, but its engine's lines still come.
  const searchLines = (tab) => tab.evaluate(() => window.veldorPage.log.filter((line) => line.startsWith('info depth')).length);
  for (const { tab } of [one, two]) {
    await tab.bringToFront();
    await tab.click('#analysis-toggle');
  }
  await one.tab.waitForFunction(() => window.veldorPage.log.some((line) => / pv /.test(line)), { timeout: 30000, polling: 100 });
  await two.tab.waitForFunction(() => window.veldorPage.log.some((line) => / pv /.test(line)), { timeout: 30000, polling: 100 });
  // The first tab stops; the second goes on searching.
  await one.tab.bringToFront();
  await one.tab.click('#analysis-toggle');
  await one.tab.waitForFunction(() => window.veldorPage.stopLatencies.length === 1, { polling: 100 });
  const seen = await searchLines(two.tab);
  await two.tab.waitForFunction((n) => window.veldorPage.log.filter((line) => line.startsWith('info depth')).length > n,
    { timeout: 30000, polling: 100 }, seen);
  const stopped = await searchLines(one.tab);
  assert.ok(await isReady(one.tab));
  assert.equal(await searchLines(one.tab), stopped, 'the stopped engine stays stopped');
  await two.tab.bringToFront();
  await two.tab.reload({ waitUntil: 'load' });
  await engineReady(two.tab);
  const log = await two.tab.evaluate(() => window.veldorPage.log);
  assert.ok(log.includes('uciok'));
  assert.ok(!log.some((line) => line.startsWith('bestmove') || line.startsWith('info depth')), 'a fresh engine, no search of before');
  assert.deepEqual(one.errors, []);
  assert.deepEqual(two.errors, []);
});

test('at phone width the board, the clocks and the controls fit the screen', async () => {
  const { tab, errors } = await openPage(session, '/', PHONE);
  await engineReady(tab);
  const fits = await tab.evaluate(() => {
    const board = document.querySelector('cg-board').getBoundingClientRect();
    const clock = document.querySelector('#player-bottom .clock').getBoundingClientRect();
    // The screen's width: a phone widens its layout to hold what sticks out.
    return { board: board.width, clockRight: clock.right, width: visualViewport.width, page: document.documentElement.scrollWidth };
  });
  assert.ok(fits.board > 300 && fits.board <= fits.width);
  assert.ok(fits.clockRight <= fits.width);
  assert.equal(fits.page, fits.width, 'nothing wider than the screen');
  await tab.screenshot({ path: join(screenshots, 'phone-play.png') });
  await tab.click('#tab-analyse');
  await tab.click('#analysis-toggle');
  await tab.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, { timeout: 30000 });
  await tab.screenshot({ path: join(screenshots, 'phone-analysis.png'), fullPage: true });
  await tab.click('#analysis-toggle');
  assert.deepEqual(errors, []);
  await tab.close();
});

// A static host that sends no isolation headers: the page runs the
// one-thread engine, whose input comes as the worker's messages.
test('without cross-origin isolation the one-thread engine plays, takes back, analyses and stops; a quiet line says so', async (t) => {
  const plain = await openBrowser({ isolated: false });
  try {
    const { tab, errors } = await openPage(plain, '/');
    await engineReady(tab);
    assert.equal(await tab.evaluate(() => self.crossOriginIsolated), false);
    assert.equal(await tab.evaluate(() => window.veldorPage.engine.threaded), false);
    assert.ok(await tab.$eval('#unsupported', (banner) => banner.hidden));
    assert.ok(await tab.$eval('#host-note', (note) => !note.hidden && getComputedStyle(note).display !== 'none'));
    assert.match(await text(tab, '#host-note'), /^One thread here/);
    assert.deepEqual(await tab.$$eval('#threads option', (options) => options.map((o) => o.value)), ['1']);
    await drag(tab, 'e2', 'e4');
    await tab.waitForFunction(() => window.veldorPage.game().moves.length === 2, { timeout: 30000 });
    replay(await gameOf(tab));
    await tab.screenshot({ path: join(screenshots, 'one-thread.png') });
    await tab.click('#take-back');
    await tab.waitForFunction(() => window.veldorPage.game().moves.length === 0);
    assert.equal(await text(tab, '#status'), 'Your move');
    // The engine answers again after the take back.
    await drag(tab, 'd2', 'd4');
    await tab.waitForFunction(() => window.veldorPage.game().moves.length === 2, { timeout: 30000 });
    replay(await gameOf(tab));
    assert.deepEqual(errors, []);
    await tab.close();

    // Analysis: the search deepens, and stop ends it, its input taken at
    // the turns the engine gives its worker.
    const analysing = await openPage(plain, '/?mode=analyse');
    await engineReady(analysing.tab);
    await analysing.tab.click('#analysis-toggle');
    await analysing.tab.waitForFunction(() => /depth (1[0-9]|[8-9])/.test(document.getElementById('analysis-summary').textContent),
      { timeout: 60000 });
    await analysing.tab.click('#analysis-toggle');
    await analysing.tab.waitForFunction(() => window.veldorPage.stopLatencies.length === 1);
    const latency = await analysing.tab.evaluate(() => window.veldorPage.stopLatencies[0]);
    t.diagnostic(`one thread: stop to bestmove inside the page: ${latency.toFixed(1)} ms`);
    assert.equal(await text(analysing.tab, '#analysis-toggle'), 'Start');
    assert.deepEqual(analysing.errors, []);
    await analysing.tab.close();
  } finally {
    await plain.close();
  }
});

test('without WebAssembly the page says why the engine cannot run, and the board and its buttons still work', async () => {
  const tab = await session.browser.newPage();
  const errors = [];
  tab.on('pageerror', (error) => errors.push(String(error)));
  await tab.setViewport({ width: 1280, height: 860 });
  await tab.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
  await tab.goto(session.origin + '/', { waitUntil: 'load' });
  await tab.waitForSelector('#unsupported:not([hidden])');
  assert.match(await text(tab, '#unsupported'), /no WebAssembly/);
  // The board still takes moves, on the analysis board.
  await drag(tab, 'e2', 'e4');
  await tab.waitForFunction(() => window.veldorPage.game().moves.length === 1);
  assert.deepEqual((await gameOf(tab)).moves, ['e2e4']);
  assert.ok(await tab.$eval('#new-game', (button) => button.disabled));
  // With no game in play, Take back does nothing, and throws nothing.
  await tab.$eval('#take-back', (button) => button.click());
  await tab.click('#tab-play');
  await tab.$eval('#take-back', (button) => button.click());
  assert.deepEqual((await gameOf(tab)).moves, ['e2e4']);
  assert.deepEqual(errors, []);
});
