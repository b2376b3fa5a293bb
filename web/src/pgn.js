// PGN in and out with the move tree: headers, comments ({...} and ;...),
// NAGs ($n, or !? marks after a move) and variations in parentheses.
import { START_FEN, createGame, addMove, goToNode } from './game.js';

const RESULTS = new Set(['1-0', '0-1', '1/2-1/2', '*']);
const MARKS = { '!': 1, '?': 2, '!!': 3, '??': 4, '!?': 5, '?!': 6 };
export const NAG_TEXT = Object.fromEntries(Object.entries(MARKS).map(([text, nag]) => [nag, text]));
const TOKEN = /\[\s*(\w+)\s+"((?:[^"\\]|\\.)*)"\s*\]|\{([^}]*)\}|;([^\n]*)|\$(\d+)|[()]|[^\s(){};[\]$]+/g;

// Every game of a PGN text: its headers and its move tree, the main line's
// end shown. An illegal move throws, naming it.
export function readPgn(text) {
  const games = [];
  let current = null;
  const finish = () => {
    if (current && (current.moved || Object.keys(current.headers).length)) games.push(current);
    current = null;
  };
  const open = () => current || (current = { headers: {}, moved: false, stack: [], node: null, game: null });
  for (const match of text.matchAll(TOKEN)) {
    const [token, key, value, brace, semicolon, nag] = match;
    if (key !== undefined) {
      if (current && current.moved) finish();
      open().headers[key] = value.replace(/\\(.)/g, '$1');
      continue;
    }
    const state = open();
    if (!state.game) {
      const fen = state.headers.FEN || START_FEN;
      state.game = createGame(fen);
      state.node = state.game.root;
    }
    if (brace !== undefined || semicolon !== undefined) {
      const comment = (brace ?? semicolon).trim();
      state.node.comment = state.node.comment ? state.node.comment + ' ' + comment : comment;
    } else if (nag !== undefined) {
      (state.node.nags ||= []).push(Number(nag));
    } else if (token === '(') {
      state.stack.push(state.node);
      state.node = state.node.parent || state.node;
    } else if (token === ')') {
      if (state.stack.length) state.node = state.stack.pop();
    } else if (RESULTS.has(token)) {
      if (!state.stack.length) { state.headers.Result ||= token; finish(); }
    } else {
      playToken(state, token);
    }
  }
  finish();
  for (const { game } of games) goToNode(game, mainLineEnd(game.root));
  return games.map(({ headers, game }) => ({ headers, game }));
}

function playToken(state, token) {
  const [, san, marks] = token.replace(/^\d+\.*/, '').match(/^(.*?)([!?]*)$/);
  if (!san) return;
  const node = addMove(state.node, san);
  if (!node) {
    const [, side, , , , number] = state.node.fen.split(' ');
    throw new Error(`the move ${san} at ${number}${side === 'w' ? '.' : '...'} is not legal there`);
  }
  state.node = node;
  state.moved = true;
  if (MARKS[marks]) (node.nags ||= []).push(MARKS[marks]);
}

function mainLineEnd(node) {
  while (node.children.length) node = node.children[0];
  return node;
}

// A game with its headers (Seven Tag Roster first, in order) as PGN text,
// the lines kept to 80 characters.
export function writePgn(game, headers, result) {
  const all = { Event: '?', Site: '?', Date: '????.??.??', Round: '?', White: '?', Black: '?', ...headers, Result: result };
  if (game.startFen !== START_FEN) Object.assign(all, { SetUp: '1', FEN: game.startFen });
  const tags = Object.entries(all).map(([key, value]) => `[${key} "${String(value).replace(/[\\"]/g, '\\$&')}"]`);
  const tokens = game.root.comment ? [`{${game.root.comment}}`] : [];
  writeLine(game.root, tokens);
  tokens.push(result);
  return tags.join('\n') + '\n\n' + wrap(tokens) + '\n';
}

function writeLine(start, tokens) {
  let force = !!start.comment;
  for (let node = start; node.children.length;) {
    const [main, ...variations] = node.children;
    tokens.push(...moveTokens(main, force));
    for (const variation of variations) {
      tokens.push('(', ...moveTokens(variation, true));
      writeLine(variation, tokens);
      tokens.push(')');
    }
    force = variations.length > 0 || !!main.comment;
    node = main;
  }
}

// A move with its number (always before White's, before Black's only
// where the flow was broken), its NAGs and its comment.
function moveTokens(node, forceNumber) {
  const [, side, , , , number] = node.parent.fen.split(' ');
  const tokens = [];
  if (side === 'w') tokens.push(number + '.');
  else if (forceNumber) tokens.push(number + '...');
  tokens.push(node.san, ...(node.nags || []).map((nag) => '$' + nag));
  if (node.comment) tokens.push(`{${node.comment}}`);
  return tokens;
}

function wrap(tokens) {
  const lines = [''];
  for (const token of tokens) {
    const glue = lines.at(-1) === '' || lines.at(-1).endsWith('(') || token === ')' ? '' : ' ';
    if (lines.at(-1).length + glue.length + token.length > 80) lines.push(token);
    else lines[lines.length - 1] += glue + token;
  }
  return lines.join('\n');
}
