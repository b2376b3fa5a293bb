// A game's review: each position's score and chances from the engine's
// win/draw/loss model, the moves that threw chances away marked as people
// know them, and the evaluation graph.
import { addMove } from './game.js';
import { scoreText } from './lines.js';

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

const SVG = 'http://www.w3.org/2000/svg';
const WIDTH = 600;
const HEIGHT = 120;
const MARGIN = 8;

// The graph of White's expected points over the game, a dot a position;
// a click on a dot goes there.
export function evaluationGraph(verdicts, marked, onPick) {
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
  svg.setAttribute('role', 'img');
  svg.setAttribute('class', 'graph');
  const last = verdicts.at(-1);
  svg.setAttribute('aria-label', `Evaluation graph from White's side over ${verdicts.length - 1} moves: ` +
    `${marked.filter((m) => m.mark.nag === 4).length} blunders, ${marked.filter((m) => m.mark.nag === 2).length} mistakes, ` +
    `${marked.filter((m) => m.mark.nag === 6).length} inaccuracies; the last evaluation ${scoreText(last.score)}`);
  const step = (WIDTH - 2 * MARGIN) / Math.max(1, verdicts.length - 1);
  // The dots kept clear of the edges, so that a won game's show whole.
  const point = (verdict, i) => [MARGIN + i * step, MARGIN + (HEIGHT - 2 * MARGIN) * (1 - verdict.white)];
  const shape = (name, attributes) => {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    svg.append(element);
    return element;
  };
  shape('rect', { x: 0, y: 0, width: WIDTH, height: HEIGHT, class: 'graph-black' });
  const points = verdicts.map(point);
  const outline = points.map((p) => p.join(',')).join(' ');
  shape('polygon', { points: `0,${HEIGHT} 0,${points[0][1]} ${outline} ${WIDTH},${points.at(-1)[1]} ${WIDTH},${HEIGHT}`, class: 'graph-white' });
  shape('line', { x1: 0, y1: HEIGHT / 2, x2: WIDTH, y2: HEIGHT / 2, class: 'graph-middle' });
  const markAt = new Map(marked.map((m) => [m.node, m.mark]));
  points.forEach(([x, y], i) => {
    const mark = markAt.get(verdicts[i].node);
    const dot = shape('circle', { cx: x, cy: y, r: mark ? 8 : 5, class: 'graph-dot' + (mark ? ' ' + mark.name : '') });
    dot.onclick = () => onPick(i);
    const title = document.createElementNS(SVG, 'title');
    title.textContent = scoreText(verdicts[i].score);
    dot.append(title);
  });
  return svg;
}
