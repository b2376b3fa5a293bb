// The engine's worker. The first message says which build to run: with the
// input ring, the threaded engine, which reads the ring and runs in this
// worker for good; without it, the one-thread engine, whose input lines are
// this worker's later messages, kept in its inbox until the engine, which
// gives this worker's event loop a turn now and then, takes them. Lines out
// go as messages to the page.
self.onmessage = (event) => {
  const { ring } = event.data;
  const engine = ring ? 'veldor.js' : 'veldor-one-thread.js';
  self.Module = {
    mainScriptUrlOrBlob: engine,
    print: (line) => postMessage(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => postMessage({ error: 'the engine stopped: ' + what }),
  };
  if (ring) {
    self.onmessage = null;
    self.Module.veldorInput = ring;
  } else {
    const inbox = { bytes: [], ended: false, wake: null };
    const encoder = new TextEncoder();
    self.Module.veldorInbox = inbox;
    self.onmessage = (message) => {
      inbox.bytes.push(encoder.encode(message.data + '\n'));
      const resume = inbox.wake;
      inbox.wake = null;
      if (resume) resume();
    };
  }
  try {
    importScripts(engine);
  } catch (error) {
    postMessage({ error: 'the engine could not be loaded: ' + error.message });
  }
};
