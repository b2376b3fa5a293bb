// The level ladder in headless Chromium: eight levels by name and rating,
// the one chosen kept across reloads, and at the lowest a legal answer
// after a short pause, never a long one.
//   node --test tests/web/        (after the WebAssembly build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, openPage, engineReady } from './browser.mjs';
import { replyPause } from '../../web/src/levels.js';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session.close(); });

const choices = (tab) => tab.$$eval('#strength option', (options) => options.map((o) => [o.value, o.textContent]));

test('the ladder lists eight levels by name and rating, and a reload keeps the one chosen', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  assert.deepEqual(await choices(tab), [
    ['400', 'Level 1 · Beginner (400)'], ['700', 'Level 2 · Novice (700)'], ['1000', 'Level 3 · Casual (1000)'],
    ['1320', 'Level 4 · Club (1320)'], ['1600', 'Level 5 · Strong club (1600)'], ['1900', 'Level 6 · Expert (1900)'],
    ['2200', 'Level 7 · Master (2200)'], ['0', 'Level 8 · Full strength'],
  ]);
  // The first visit plays the full engine.
  assert.equal(await tab.$eval('#strength', (select) => select.value), '0');
  await tab.select('#strength', '700');
  await tab.reload({ waitUntil: 'load' });
  await engineReady(tab);
  assert.equal(await tab.$eval('#strength', (select) => select.value), '700');
  assert.deepEqual(errors, []);
  await tab.close();
});

test('at the lowest level Veldor answers legally after a short pause', async () => {
  const { tab, errors } = await openPage(session, '/');
  await engineReady(tab);
  await tab.select('#colour', 'b');
  await tab.select('#strength', '400');
  const asked = Date.now();
  await tab.click('#new-game');
  await tab.waitForFunction(() => window.veldorPage.game().moves.length === 1, { timeout: 30000, polling: 20 });
  const waited = Date.now() - asked;
  assert.ok(waited >= 400 && waited < 4000, `the first move came after ${waited} ms`);
  assert.match(await tab.$eval('#player-top .name', (e) => e.textContent), /^Veldor \(Elo 400\) · white$/);
  const { moves } = await tab.evaluate(() => window.veldorPage.game());
  assert.ok(['a2a3', 'a2a4', 'b2b3', 'b2b4', 'c2c3', 'c2c4', 'd2d3', 'd2d4', 'e2e3', 'e2e4', 'f2f3', 'f2f4', 'g2g3',
    'g2g4', 'h2h3', 'h2h4', 'b1a3', 'b1c3', 'g1f3', 'g1h3'].includes(moves[0]), moves[0]);
  assert.deepEqual(errors, []);
  await tab.close();
});

// The pause's bounds, which a page test would take long to see.
test('a weak level pauses briefly, never for a long share of the clock; the others not at all', () => {
  for (const random of [0, 0.5, 0.999]) {
    const pause = replyPause(400, 600000, () => random);
    assert.ok(pause >= 500 && pause <= 1800, String(pause));
    assert.ok(replyPause(700, 3000, () => random) <= 100);
    assert.equal(replyPause(1320, 600000, () => random), 0);
    assert.equal(replyPause(0, 600000, () => random), 0);
  }
});
