// The level ladder: eight levels, as lichess has, each a rating on the
// engine's UCI_Elo scale (0: the full engine).
export const LEVELS = [
  { level: 1, name: 'Beginner', elo: 400 },
  { level: 2, name: 'Novice', elo: 700 },
  { level: 3, name: 'Casual', elo: 1000 },
  { level: 4, name: 'Club', elo: 1320 },
  { level: 5, name: 'Strong club', elo: 1600 },
  { level: 6, name: 'Expert', elo: 1900 },
  { level: 7, name: 'Master', elo: 2200 },
  { level: 8, name: 'Full strength', elo: 0 },
];

// Below this rating the engine plays as a weak player: it answers at once,
// and the page lets a person's pause pass first.
const WEAK_PLAYER_ELO = 1320;
const PAUSE_MS = { least: 500, most: 1800 };
// Never more of the clock than this share.
const PAUSE_CLOCK_SHARE = 1 / 30;

export function levelLabel({ level, name, elo }) {
  return `Level ${level} · ${name}` + (elo ? ` (${elo})` : '');
}

// Fills the select with the ladder, values the ratings, the full engine
// chosen; the page keeps the choice with its other settings.
export function fillLevels(select) {
  select.replaceChildren(...LEVELS.map((l) => new Option(levelLabel(l), String(l.elo))));
  select.value = '0';
}

// The "go" of a move at the rating: a weak player's budget ends its search
// long before any limit, so it is given none that the clock would hold.
export function levelGo(elo, clockGo) {
  return isWeak(elo) ? 'go nodes 1000000' : clockGo;
}

// How long a weak player's answer waits, in ms, from the moment it was asked
// for: a short, varied pause, never a long share of the clock left.
export function replyPause(elo, clockLeftMs, random = Math.random) {
  if (!isWeak(elo)) return 0;
  const pause = PAUSE_MS.least + random() * (PAUSE_MS.most - PAUSE_MS.least);
  return Math.min(pause, clockLeftMs * PAUSE_CLOCK_SHARE);
}

function isWeak(elo) {
  return elo > 0 && elo < WEAK_PLAYER_ELO;
}
