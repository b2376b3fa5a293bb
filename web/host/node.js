// The engine's host under Node.js (prepended to the generated loader).
// The loader would fetch its WebAssembly by URL, which Node.js's fetch does
// not take for a file: it is handed the bytes instead. Standard input is
// copied into the input ring (see platform/streams_wasm.cpp) by a reader
// thread, as a blocked engine never sees Node.js's own stream events.
if (typeof process == 'object' && process.versions && process.versions.node &&
    !Module['ENVIRONMENT_IS_PTHREAD'] && !Module['veldorInput']) {
  const fs = require('fs');
  if (!Module['wasmBinary']) Module['wasmBinary'] = fs.readFileSync(__filename.replace(/\.js$/, '.wasm'));
  const ring = new SharedArrayBuffer(16 + 65536);
  Module['veldorInput'] = ring;
  const reader = new (require('worker_threads').Worker)(`
    const fs = require('fs');
    const ring = require('worker_threads').workerData;
    const counts = new Int32Array(ring, 0, 4);
    const bytes = new Uint8Array(ring, 16);
    const chunk = Buffer.alloc(bytes.length);
    const pause = new Int32Array(new SharedArrayBuffer(4));
    for (;;) {
      let n = 0;
      try {
        n = fs.readSync(0, chunk, 0, chunk.length, null);
      } catch (e) {
        // A terminal or pipe left non-blocking by another process: try again.
        if (e.code === 'EAGAIN') { Atomics.wait(pause, 0, 0, 5); continue; }
      }
      if (n === 0) break;
      for (let sent = 0; sent < n;) {
        const written = Atomics.load(counts, 0);
        const read = Atomics.load(counts, 1);
        const room = bytes.length - ((written - read) >>> 0);
        if (room === 0) { Atomics.wait(counts, 1, read); continue; }
        const m = Math.min(room, n - sent);
        for (let i = 0; i < m; i++) bytes[(written + i) & (bytes.length - 1)] = chunk[sent + i];
        Atomics.store(counts, 0, (written + m) | 0);
        Atomics.notify(counts, 0);
        sent += m;
      }
    }
    Atomics.store(counts, 2, 1);
    Atomics.notify(counts, 0);
  `, { eval: true, workerData: ring });
  reader.unref();
}
