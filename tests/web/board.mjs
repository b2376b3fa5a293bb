// What the page's tests do and read on the board, as a person would: drags
// and clicks on squares, the texts shown, and the game replayed by chess.js.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { repository } from './browser.mjs';

const require = createRequire(fileURLToPath(new URL('../../web/package.json', import.meta.url)));
export const { Chess } = require('chess.js');

export const screenshots = join(repository, 'build-wasm/screenshots');
mkdirSync(screenshots, { recursive: true });
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Replays the page's game with chess.js: every move must be legal.
export function replay(game) {
  const chess = new Chess(game.startFen);
  for (const uci of game.moves) {
    const move = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    assert.ok(move, `${uci} is legal in ${chess.fen()}`);
  }
  return chess;
}

export const gameOf = (tab) => tab.evaluate(() => window.veldorPage.game());
export const text = (tab, selector) => tab.$eval(selector, (element) => element.textContent);
export const isReady = (tab) => tab.evaluate(() => window.veldorPage.engine.ready().then(() => true));

// The centre of a square of the board, as White sees it (or Black, flipped).
export async function squareCentre(tab, name, flipped = false) {
  const box = await (await tab.$('cg-board')).boundingBox();
  const size = box.width / 8;
  const file = 'abcdefgh'.indexOf(name[0]);
  const rank = Number(name[1]);
  return flipped
    ? { x: box.x + (7 - file + 0.5) * size, y: box.y + (rank - 1 + 0.5) * size }
    : { x: box.x + (file + 0.5) * size, y: box.y + (8 - rank + 0.5) * size };
}

// Drags a piece as a person would.
export async function drag(tab, from, to, flipped = false) {
  const a = await squareCentre(tab, from, flipped);
  const b = await squareCentre(tab, to, flipped);
  await tab.mouse.move(a.x, a.y);
  await tab.mouse.down();
  await tab.mouse.move(b.x, b.y, { steps: 5 });
  await tab.mouse.up();
}
