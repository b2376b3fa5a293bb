// The move list: the main line in two columns, each variation on a line of
// its own under the move it replaces, its own variations in brackets.
import { shownNode } from './game.js';
import { NAG_TEXT } from './pgn.js';

const moveNumber = (node) => node.parent.fen.split(' ')[5];
const whiteMoved = (node) => node.parent.fen.split(' ')[1] === 'w';
const marks = (node) => (node.nags || []).map((nag) => NAG_TEXT[nag] || '').join('');

export function renderMoveList(box, game, goTo) {
  box.replaceChildren();
  const shown = shownNode(game);
  const moveSpan = (node, text) => {
    const span = document.createElement('span');
    span.textContent = text;
    span.className = 'move' + (node === shown ? ' current' : '');
    span.onclick = () => goTo(node);
    const evaluation = /\[%eval ([^\]]+)\]/.exec(node.comment || '');
    if (evaluation) span.dataset.eval = evaluation[1];
    return span;
  };
  const cell = (text, className) => {
    const span = document.createElement('span');
    span.textContent = text;
    span.className = className;
    box.append(span);
  };
  let broken = true;
  for (let node = game.root; node.children.length;) {
    const [main, ...variations] = node.children;
    if (whiteMoved(main)) cell(moveNumber(main) + '.', 'number');
    else if (broken) { cell(moveNumber(main) + '.', 'number'); cell('…', ''); }
    box.append(moveSpan(main, main.san + marks(main)));
    if (variations.length) {
      if (whiteMoved(main)) cell('…', '');
      for (const variation of variations) {
        const line = document.createElement('div');
        line.className = 'variation';
        writeVariation(line, variation, moveSpan);
        box.append(line);
      }
    }
    broken = variations.length > 0;
    node = main;
  }
  if (game.result) cell(game.result.score, 'result');
  keepInView(box, box.querySelector('.current'));
}

// A variation's moves from first, numbered, its own side lines bracketed
// after the move they replace.
function writeVariation(line, first, moveSpan) {
  const write = (node, broken) => {
    const number = whiteMoved(node) ? moveNumber(node) + '. ' : broken ? moveNumber(node) + '… ' : '';
    line.append(moveSpan(node, number + node.san + marks(node)), ' ');
  };
  write(first, true);
  let broken = false;
  for (let node = first; node.children.length; node = node.children[0]) {
    const [main, ...variations] = node.children;
    write(main, broken);
    broken = variations.length > 0;
    for (const variation of variations) {
      line.append('(');
      writeVariation(line, variation, moveSpan);
      line.append(') ');
    }
  }
}

// Scrolls the list alone, never the page, to show the move.
function keepInView(box, current) {
  if (!current) return;
  const top = current.offsetTop;
  if (top < box.scrollTop || top + current.offsetHeight > box.scrollTop + box.clientHeight) {
    box.scrollTop = top - box.clientHeight / 2;
  }
}
