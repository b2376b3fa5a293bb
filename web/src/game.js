// A game's record: where it started and a tree of the moves played since,
// each node's first child its main line and the others its variations. The
// line followed (moves) runs from the start through the move shown (cursor)
// and on down the main line; the result is the rules' verdict at its end,
// or a resignation, an agreement or a flag once the game in play ends so.
import { Chess, DEFAULT_POSITION } from 'chess.js';
import { moveOfUci } from './lines.js';

export const START_FEN = DEFAULT_POSITION;

export function createGame(startFen = START_FEN) {
  const root = { fen: startFen, children: [], parent: null };
  // The whole line, for the rules that look back (repetition).
  const chess = new Chess(startFen);
  return { startFen, root, chess, moves: [], cursor: 0, result: null };
}

export function fenAt(game, ply) {
  return ply === 0 ? game.startFen : game.moves[ply - 1].fen;
}

export const shownFen = (game) => fenAt(game, game.cursor);
export const atEnd = (game) => game.cursor === game.moves.length;
export const shownNode = (game) => (game.cursor === 0 ? game.root : game.moves[game.cursor - 1]);

// The moves from the start to node, the start itself left out.
function pathTo(node) {
  const path = [];
  for (let at = node; at.parent; at = at.parent) path.push(at);
  return path.reverse();
}

// Shows node, the line running through it and on down its main line.
export function goToNode(game, node) {
  const line = pathTo(node);
  game.cursor = line.length;
  for (let at = node; at.children.length; at = at.children[0]) line.push(at.children[0]);
  setLine(game, line);
}

function setLine(game, line) {
  game.moves = line;
  game.chess = new Chess(game.startFen);
  for (const node of line) game.chess.move(moveOfUci(node.uci));
  game.result = ruledResult(game.chess);
}

// The child of parent for a move (chess.js's: SAN text or from, to and
// promotion), added as its last variation when it is new; null when the
// move is not legal there.
export function addMove(parent, input) {
  const chess = new Chess(parent.fen);
  let move;
  try {
    move = chess.move(input);
  } catch {
    return null;
  }
  const uci = move.from + move.to + (move.promotion || '');
  let node = parent.children.find((child) => child.uci === uci);
  if (!node) {
    node = { uci, san: move.san, fen: chess.fen(), from: move.from, to: move.to, parent, children: [] };
    parent.children.push(node);
  }
  return node;
}

// Plays a move (UCI text) after the move shown: the line's next move when
// it is that one, a known variation, or else a new variation (the main line
// when the move shown was the last). The move played, or null when it is
// not legal there.
export function playMove(game, uci) {
  const node = addMove(shownNode(game), moveOfUci(uci));
  if (node) goToNode(game, node);
  return node;
}

// Takes the moves after the first ply back, out of the tree as well.
export function truncate(game, ply) {
  if (ply >= game.moves.length) return;
  const parent = ply === 0 ? game.root : game.moves[ply - 1];
  parent.children = parent.children.filter((child) => child !== game.moves[ply]);
  game.cursor = Math.min(game.cursor, ply);
  setLine(game, game.moves.slice(0, ply));
}

// The move shown and everything after it, gone; the move before is shown.
export function deleteVariation(game) {
  const node = shownNode(game);
  if (!node.parent) return;
  node.parent.children = node.parent.children.filter((child) => child !== node);
  goToNode(game, node.parent);
}

// The variation that holds the move shown takes its parent's main line's
// place, one level up; the main line becomes its first variation.
export function promoteVariation(game) {
  let node = shownNode(game);
  while (node.parent && node.parent.children[0] === node) node = node.parent;
  if (!node.parent) return;
  const siblings = node.parent.children;
  siblings.splice(siblings.indexOf(node), 1);
  siblings.unshift(node);
  goToNode(game, shownNode(game));
}

// The move shown's next (step 1) or previous (step -1) alternative.
export function sibling(game, step) {
  const node = shownNode(game);
  if (!node.parent) return;
  const siblings = node.parent.children;
  const next = siblings[siblings.indexOf(node) + step];
  if (next) goToNode(game, next);
}

// The game as it stands, for another board: the same moves, its own tree.
export function copyGame(game) {
  const copy = createGame(game.startFen);
  const graft = (from, to) => {
    for (const child of from.children) {
      const node = { ...child, parent: to, children: [] };
      to.children.push(node);
      graft(child, node);
    }
  };
  graft(game.root, copy.root);
  let node = copy.root;
  for (const move of game.moves.slice(0, game.cursor)) node = node.children.find((child) => child.uci === move.uci);
  goToNode(copy, node);
  if (game.result) copy.result = game.result;
  return copy;
}

// What the rules say of the position reached: null while the game goes on.
export function ruledResult(chess) {
  const turn = chess.turn();
  if (chess.isCheckmate()) return { score: turn === 'w' ? '0-1' : '1-0', reason: (turn === 'w' ? 'Black' : 'White') + ' wins by checkmate' };
  if (chess.isStalemate()) return { score: '1/2-1/2', reason: 'Draw by stalemate' };
  if (chess.isThreefoldRepetition()) return { score: '1/2-1/2', reason: 'Draw by threefold repetition' };
  if (chess.isInsufficientMaterial()) return { score: '1/2-1/2', reason: 'Draw: neither side can mate' };
  if (chess.isDrawByFiftyMoves()) return { score: '1/2-1/2', reason: 'Draw by the fifty-move rule' };
  return null;
}

// The side whose time ran out loses, unless the other has no mating
// material left (a bare king, or a king and one minor piece).
export function flagResult(chess, flagged) {
  const winner = flagged === 'w' ? 'b' : 'w';
  const men = chess.board().flat().filter((square) => square && square.color === winner && square.type !== 'k');
  const cannotMate = men.length === 0 || (men.length === 1 && (men[0].type === 'n' || men[0].type === 'b'));
  if (cannotMate) return { score: '1/2-1/2', reason: 'Draw: time ran out, but the other side cannot mate' };
  return { score: winner === 'w' ? '1-0' : '0-1', reason: (winner === 'w' ? 'White' : 'Black') + ' wins on time' };
}

// A position's FEN as the rules read it (the fields after the board may be
// left out: a board alone is White to move, no castling); or the reason it
// is refused.
export function readFen(text) {
  const fen = text.trim();
  try {
    return { fen: new Chess(/\s/.test(fen) ? fen : fen + ' w - - 0 1').fen() };
  } catch (error) {
    return { refusal: error.message };
  }
}
