// The review as the page shows it: the graph of the game's evaluation and
// the marked moves, each with the engine's better line.
import { scoreText, sanLine, numberedMoves } from './lines.js';

// The graph, the position shown ringed on it, and the list; goTo(node)
// shows a position picked on either.
export function reviewPanel(verdicts, marked, shown, goTo) {
  const graph = evaluationGraph(verdicts, marked, shown, (ply) => goTo(verdicts[ply].node));
  const list = document.createElement('ol');
  list.className = 'marked';
  for (const { node, mark, before, after, better } of marked) {
    const item = document.createElement('li');
    const [moved] = numberedMoves(node.parent.fen, [node]);
    const line = better ? numberedMoves(node.parent.fen, sanLine(node.parent.fen, before.pv)).map((m) => m.text).join(' ') : '';
    item.textContent = `${moved.text}${mark.text} ${mark.name}: ${scoreText(before.score)} → ${scoreText(after.score)}` +
      (line ? `. Better: ${line}` : '');
    item.className = mark.name;
    item.onclick = () => goTo(node);
    list.append(item);
  }
  return [graph, list];
}

const SVG = 'http://www.w3.org/2000/svg';
const WIDTH = 600;
const HEIGHT = 120;
const MARGIN = 8;

// The graph of White's expected points over the game, a dot a position;
// a click on a dot goes there.
function evaluationGraph(verdicts, marked, shown, onPick) {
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
    const dot = shape('circle', { cx: x, cy: y, r: mark ? 8 : 5, class: 'graph-dot' + (mark ? ' ' + mark.name : '') + (verdicts[i].node === shown ? ' current' : '') });
    dot.onclick = () => onPick(i);
    const title = document.createElementNS(SVG, 'title');
    title.textContent = scoreText(verdicts[i].score);
    dot.append(title);
  });
  return svg;
}
