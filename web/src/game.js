// A game's record: where it started and the moves played since, a cursor
// for the move shown, the result once the rules end it, and its PGN.
import { Chess, DEFAULT_POSITION } from 'chess.js';
import { moveOfUci } from './lines.js';

export const START_FEN = DEFAULT_POSITION;

export function createGame(startFen = START_FEN) {
  // The whole game, for the rules that look back (repetition).
  const chess = new Chess(startFen);
  return { startFen, chess, moves: [], cursor: 0, result: null };
}

export function fenAt(game, ply) {
  return ply === 0 ? game.startFen : game.moves[ply - 1].fen;
}

export const shownFen = (game) => fenAt(game, game.cursor);
export const atEnd = (game) => game.cursor === game.moves.length;

// Plays a move (UCI text) at the end of the game; the move played, or null
// when it is not legal there.
export function playMove(game, uci) {
  let move;
  try {
    move = game.chess.move(moveOfUci(uci));
  } catch {
    return null;
  }
  const record = { uci: move.from + move.to + (move.promotion || ''), san: move.san, fen: game.chess.fen(), from: move.from, to: move.to };
  game.moves.push(record);
  game.cursor = game.moves.length;
  game.result = ruledResult(game.chess);
  return record;
}

// Keeps the first ply moves and drops the rest.
export function truncate(game, ply) {
  while (game.moves.length > ply) {
    game.moves.pop();
    game.chess.undo();
  }
  game.cursor = Math.min(game.cursor, ply);
  game.result = ruledResult(game.chess);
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

export function pgnOf(game, white, black) {
  const chess = new Chess(game.startFen);
  chess.setHeader('Event', 'Veldor in the browser');
  chess.setHeader('Date', new Date().toISOString().slice(0, 10).replaceAll('-', '.'));
  chess.setHeader('White', white);
  chess.setHeader('Black', black);
  for (const move of game.moves) chess.move(moveOfUci(move.uci));
  chess.setHeader('Result', game.result ? game.result.score : '*');
  return chess.pgn();
}

// A position's FEN as given, or the reason it is refused.
export function checkFen(fen) {
  try {
    new Chess(fen);
    return null;
  } catch (error) {
    return error.message;
  }
}
