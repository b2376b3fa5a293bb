// What the page keeps in the browser between visits: the game shown (as
// PGN, its variations with it), the game in play with its clock, the mode,
// the settings, and the last few finished games.
const KEY = 'veldor-page';
const FINISHED_KEPT = 5;

export function loadSaved() {
  try {
    return JSON.parse(localStorage.getItem(KEY)) || null;
  } catch {
    return null;
  }
}

export function save(state) {
  try {
    localStorage.setItem(KEY, JSON.stringify(state));
  } catch {
    // A full or refused store: the page goes on without keeping it.
  }
}

// The finished games, the newest first, with this one added.
export function withFinished(finished, pgn) {
  return [pgn, ...(finished || []).filter((kept) => kept !== pgn)].slice(0, FINISHED_KEPT);
}
