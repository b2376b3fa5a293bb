// The engine's output under Node.js (prepended to the generated loader of
// either build). The loader would fetch its WebAssembly by URL, which
// Node.js's fetch does not take for a file: it is handed the bytes instead.
if (typeof process == 'object' && process.versions && process.versions.node && !Module['ENVIRONMENT_IS_PTHREAD']) {
  const fs = require('fs');
  if (!Module['wasmBinary']) Module['wasmBinary'] = fs.readFileSync(__filename.replace(/\.js$/, '.wasm'));
  // Standard output a line at a time; a reader that has gone ends the
  // engine as "quit" does.
  const pause = new Int32Array(new SharedArrayBuffer(4));
  Module['print'] = (line) => {
    const bytes = Buffer.from(line + '\n');
    for (let sent = 0; sent < bytes.length;) {
      try {
        sent += fs.writeSync(1, bytes, sent);
      } catch (e) {
        if (e.code !== 'EAGAIN') process.exit(0);
        Atomics.wait(pause, 0, 0, 1);
      }
    }
  };
}
