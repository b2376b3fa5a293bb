// A game's review: each position's score and chances from the engine's
// win/draw/loss model, and the moves that threw chances away marked as
// people know them.
import { addMove } from './game.js';

// Marks by the expected points (a win 1, a draw a half) the mover's own
// move lost, by the chances before and after it.
const MARKS = [
  { drop: 0.3, nag: 4, text: '??', name: 'blunder' },
  { drop: 0.2, nag: 2, text: '?', name: 'mistake' },
  { drop: 0.1, nag: 6, text: '?!', name: 'inaccuracy' },
];

// The side to move's expected points from a "wdl W D L" in permille.
const expectedPoints = (wdl) => (wdl[0] + wdl[1] / 2) / 1000;

// A position's verdict from its search (score and wdl from the side to
// move) or, for one without moves, from the rules. White's view.
export function positionVerdict(fen, search, final) {
  const white = fen.split(' ')[1] === 'w';
  if (final) {
    const mated = final.share !== 50;
    const points = mated ? 0 : 0.5;
    return { white: white ? points : 1 - points, score: mated ? { kind: 'mate', value: 0 } : { kind: 'cp', value: 0 } };
  }
  const points = expectedPoints(search.wdl);
  const sign = white ? 1 : -1;
  return { white: white ? points : 1 - points, score: { kind: search.kind, value: sign * search.value }, pv: search.pv };
}

// The mark a move earns: before and after are White's expected points in
// the positions either side of it, white whether White made it.
export function markOf(before, after, white) {
  const drop = white ? before - after : after - before;
  return MARKS.find((mark) => drop >= mark.drop) || null;
}

// "[%eval 0.35]", "[%eval #-3]": a score from White's side as PGN readers take it.
export function evalComment(score) {
  const text = score.kind === 'mate' ? '#' + score.value : (score.value / 100).toFixed(2);
  return `[%eval ${text}]`;
}

// Writes a finished review into the tree: each move's evaluation comment,
// the marks as NAGs, and the engine's better line as a variation of each
// marked move. Returns the marked moves.
export function applyReview(line, verdicts) {
  const marked = [];
  line.forEach((node, i) => {
    const before = verdicts[i];
    const after = verdicts[i + 1];
    const white = node.parent.fen.split(' ')[1] === 'w';
    node.comment = [evalComment(after.score), (node.comment || '').replace(/\s*\[%eval [^\]]*\]/g, '').trim()].filter(Boolean).join(' ');
    node.nags = (node.nags || []).filter((nag) => nag < 1 || nag > 6);
    const mark = markOf(before.white, after.white, white);
    if (!mark) return;
    node.nags.push(mark.nag);
    const better = before.pv && before.pv[0] !== node.uci ? addLine(node.parent, before.pv) : null;
    marked.push({ node, mark, before, after, better });
  });
  return marked;
}

// The engine's line as a variation from parent, its first move returned.
function addLine(parent, pv) {
  let first = null;
  for (let at = parent, i = 0; i < pv.length && at; i++) {
    const move = { from: pv[i].slice(0, 2), to: pv[i].slice(2, 4), promotion: pv[i][4] };
    at = addMove(at, move);
    first ||= at;
  }
  return first;
}
