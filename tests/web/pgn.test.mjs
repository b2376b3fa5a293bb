// The page's PGN reading and writing and its review's marks, run under
// Node.js on the page's own modules: what is written reads back the same,
// and other tools' PGN (clock comments, NAGs, nested variations, several
// games) reads as they wrote it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readPgn, writePgn } from '../../web/src/pgn.js';
import { markOf } from '../../web/src/review.js';

const mainLine = (game) => game.moves.map((move) => move.san).join(' ');

test('PGN read and written again is the same text, variations, comments and NAGs kept', () => {
  const texts = [
    '1. e4 e5 2. Nf3 Nc6 *',
    '{A start} 1. e4 {the king\'s pawn} 1... c5 (1... e5 2. Nf3 (2. f4 exf4) 2... Nc6) 2. Nf3 $1 d6 $6 *',
    '1. d4 Nf6 2. c4 e6 (2... g6 3. Nc3 Bg7 (3... d5) 4. e4) 3. Nc3 Bb4 1/2-1/2',
  ];
  for (const movetext of texts) {
    const [{ game, headers }] = readPgn('[Event "x"]\n\n' + movetext);
    const result = movetext.split(' ').at(-1);
    const written = writePgn(game, headers, result);
    assert.equal(written.split('\n\n')[1].replace(/\n/g, ' ').trim(), movetext);
    const [again] = readPgn(written);
    assert.equal(writePgn(again.game, again.headers, result), written);
  }
});

test('PGN from other tools: several games, a start position, marks after moves, clock comments', () => {
  const text = `[Event "One"]
[White "A"]
[Black "B"]
[Result "0-1"]

1.f3 e5 2.g4?? Qh4# 0-1

[Event "Two"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]

1. e4 {[%clk 0:01:00]} Kd7 2. e5 ; a rest-of-line comment
Ke6 *
`;
  const games = readPgn(text);
  assert.equal(games.length, 2);
  assert.equal(games[0].headers.White, 'A');
  assert.equal(mainLine(games[0].game), 'f3 e5 g4 Qh4#');
  assert.deepEqual(games[0].game.moves[2].nags, [4]);
  assert.equal(games[0].game.result.reason, 'Black wins by checkmate');
  assert.equal(games[1].game.startFen, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  assert.equal(mainLine(games[1].game), 'e4 Kd7 e5 Ke6');
  assert.equal(games[1].game.moves[0].comment, '[%clk 0:01:00]');
  assert.equal(games[1].game.moves[2].comment, 'a rest-of-line comment');
  const written = writePgn(games[1].game, games[1].headers, '*');
  assert.match(written, /\[SetUp "1"\]\n\[FEN "4k3\/8\/8\/8\/8\/8\/4P3\/4K3 w - - 0 1"\]/);
  assert.throws(() => readPgn('1. e4 e5 2. Ke3'), /the move Ke3 at 2\. is not legal there/);
});

test('a move is marked by the expected points it lost its own side, whichever side made it', () => {
  const cases = [
    { before: 0.55, after: 0.2, white: true, mark: '??' },
    { before: 0.55, after: 0.33, white: true, mark: '?' },
    { before: 0.55, after: 0.44, white: true, mark: '?!' },
    { before: 0.55, after: 0.5, white: true, mark: null },
    { before: 0.55, after: 0.9, white: true, mark: null },
    { before: 0.45, after: 0.8, white: false, mark: '??' },
    { before: 0.45, after: 0.1, white: false, mark: null },
  ];
  for (const { before, after, white, mark } of cases) {
    assert.equal(markOf(before, after, white)?.text ?? null, mark, `${before} → ${after}, ${white ? 'White' : 'Black'} moved`);
  }
});
