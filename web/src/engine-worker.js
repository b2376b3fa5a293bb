// The engine's worker. The first message hands over the input ring; the
// engine then runs in this worker for good, reading the ring and printing
// its lines as messages to the page.
self.onmessage = (event) => {
  self.onmessage = null;
  self.Module = {
    veldorInput: event.data.ring,
    mainScriptUrlOrBlob: 'veldor.js',
    print: (line) => postMessage(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => postMessage({ error: 'the engine stopped: ' + what }),
  };
  try {
    importScripts('veldor.js');
  } catch (error) {
    postMessage({ error: 'the engine could not be loaded: ' + error.message });
  }
};
