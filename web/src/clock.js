// A chess clock: time left for each side, the side to move's running down
// from the moment its turn began; the increment is added once a move is made.
// A game taken up again starts from the times it had left.
export function createClock(baseMs, incrementMs, left = { w: baseMs, b: baseMs }) {
  let running = null;  // the side whose time runs
  let since = 0;

  const remaining = (side) => left[side] - (running === side ? performance.now() - since : 0);

  return {
    base: baseMs,
    increment: incrementMs,
    remaining,
    running: () => running,
    start(side) {
      running = side;
      since = performance.now();
    },
    // The side that moved: its time is charged, and its increment added.
    moved(side) {
      if (running === side) left[side] = remaining(side) + incrementMs;
      running = null;
    },
    pause() {
      if (running) left[running] = remaining(running);
      running = null;
    },
  };
}

// "4:59", "0:09.3" under ten seconds.
export function clockText(ms) {
  ms = Math.max(0, ms);
  if (ms < 10000) return '0:0' + (Math.floor(ms / 100) / 10).toFixed(1);
  const seconds = Math.floor(ms / 1000);
  return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
}
