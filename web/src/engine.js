// The engine in its worker: UCI lines in through the input ring, lines out
// as the worker's messages. A page that is not cross-origin isolated has no
// shared memory: it runs the one-thread build, whose lines go in as messages
// too, taken at the turns the searching engine gives its worker.
// One search at a time: a new one asked for while another runs stops it
// first, and the old search's lines and bestmove are dropped, so a late
// line never lands on the new position.
import { createInputRing } from './input-ring.js';

export function startEngine(onError) {
  const threaded = typeof SharedArrayBuffer === 'function' && self.crossOriginIsolated === true;
  const worker = new Worker('engine-worker.js');
  const ring = threaded ? createInputRing() : null;
  const listeners = new Set();
  let current = null;   // the search whose lines are shown: {onInfo, onBest, stopSentAt}
  let running = false;  // a go was sent and its bestmove has not come yet
  let next = null;      // the search to start once the running one has ended
  let readyWaiters = [];
  let notes = [];       // info strings since the last isready

  worker.onmessage = (event) => {
    const line = event.data;
    if (typeof line !== 'string') {
      if (line && line.error) onError(line.error);
      return;
    }
    for (const listener of listeners) listener(line);
    if (line.startsWith('info string ')) notes.push(line.slice(12));
    if (line === 'readyok') {
      const waiters = readyWaiters;
      const said = notes;
      readyWaiters = [];
      notes = [];
      for (const resolve of waiters) resolve(said);
    } else if (line.startsWith('bestmove')) {
      running = false;
      const ended = current;
      current = null;
      if (next) launch(next);
      else if (ended && ended.onBest) ended.onBest(line.split(' ')[1], performance.now() - (ended.stopSentAt || 0));
    } else if (line.startsWith('info') && current && current.onInfo && !next) {
      current.onInfo(line);
    }
  };
  worker.onerror = (event) => onError(event.message || 'the engine worker failed');
  worker.postMessage({ ring: ring && ring.buffer });

  function send(line) {
    if (ring) ring.writeLine(line);
    else worker.postMessage(line);
  }

  function launch(search) {
    next = null;
    current = search;
    running = true;
    for (const line of search.setup) send(line);
    send(search.go);
  }

  return {
    send,
    onLine(listener) { listeners.add(listener); return () => listeners.delete(listener); },
    // Resolves with the info strings said since the previous isready.
    ready() {
      return new Promise((resolve) => { readyWaiters.push(resolve); send('isready'); });
    },
    // setup: lines before the go line (options, the position); go: the go line.
    search(setup, go, onInfo, onBest) {
      const search = { setup, go, onInfo, onBest, stopSentAt: 0 };
      if (running) {
        if (!next) send('stop');
        next = search;
      } else {
        launch(search);
      }
    },
    // Ends the running search; its bestmove still reaches its onBest.
    stop() {
      next = null;
      if (running && current && !current.stopSentAt) {
        current.stopSentAt = performance.now();
        send('stop');
      }
    },
    // Drops the running search's results and ends it.
    cancel() {
      next = null;
      if (current) current.onBest = current.onInfo = null;
      if (running) send('stop');
    },
    get searching() { return running; },
    threaded,
  };
}
