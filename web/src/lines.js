// Reading the engine's info lines: scores from White's side, and the
// principal variations as moves in standard notation.
import { Chess } from 'chess.js';

// The fields of an "info" line that carries a score; null for any other.
export function parseInfo(line) {
  const words = line.split(' ');
  const info = { multipv: 1, pv: [] };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (word === 'depth' || word === 'seldepth' || word === 'multipv' || word === 'nodes' || word === 'nps' || word === 'time') {
      info[word] = Number(words[++i]);
    } else if (word === 'score') {
      info.kind = words[++i];
      info.value = Number(words[++i]);
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (word === 'wdl') {
      info.wdl = words.slice(i + 1, i + 4).map(Number);
      i += 3;
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (word === 'string') {
      return null;
    }
  }
  return info.kind ? info : null;
}

// A score as the engine gives it (from the side to move) turned to White's side.
export function whiteScore(info, sideToMove) {
  const sign = sideToMove === 'w' ? 1 : -1;
  return { kind: info.kind, value: sign * info.value };
}

// "+0.35", "-1.20", "#3" (White mates in 3), "#-2" (Black mates in 2).
export function scoreText(score) {
  if (score.kind === 'mate') return '#' + score.value;
  const pawns = score.value / 100;
  return (pawns > 0 ? '+' : pawns < 0 ? '−' : '') + Math.abs(pawns).toFixed(2);
}

// White's share of the evaluation bar, 0 to 100.
export function whiteShare(score) {
  if (score.kind === 'mate') return score.value > 0 ? 100 : 0;
  const expected = 2 / (1 + Math.exp(-score.value / 250)) - 1;
  return 50 + 50 * expected;
}

export function moveOfUci(uci) {
  return { from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci.length > 4 ? uci[4] : undefined };
}

// The moves of a variation in standard notation, each with the position it
// leads to; it ends at the first move that is not legal.
export function sanLine(fen, ucis) {
  const chess = new Chess(fen);
  const moves = [];
  for (const uci of ucis) {
    let move;
    try {
      move = chess.move(moveOfUci(uci));
    } catch {
      break;
    }
    moves.push({ uci, san: move.san, fen: chess.fen() });
  }
  return moves;
}

// The move numbers and moves of a variation as text tokens: "12." before
// White's moves, "12..." before a first move of Black.
export function numberedMoves(fen, moves) {
  const [, side, , , , fullmove] = fen.split(' ');
  let number = Number(fullmove) || 1;
  let white = side === 'w';
  return moves.map((move, i) => {
    const prefix = white ? number + '. ' : i === 0 ? number + '... ' : '';
    if (!white) number++;
    white = !white;
    return { ...move, text: prefix + move.san };
  });
}
