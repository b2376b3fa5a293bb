// The threaded engine's input under Node.js (prepended to the generated
// loader, after node-output.js). Standard input is copied into the input
// ring (see platform/streams_wasm.cpp) by a reader thread, as a blocked
// engine never sees Node.js's own stream events.
if (typeof process == 'object' && process.versions && process.versions.node &&
    !Module['ENVIRONMENT_IS_PTHREAD'] && !Module['veldorInput']) {
  const ring = new SharedArrayBuffer(16 + 65536);
  Module['veldorInput'] = ring;
  // The reader waits in its own event loop, never in a blocking read, so
  // that the process can end while input is still open.
  const reader = new (require('worker_threads').Worker)(`
    const fs = require('fs');
    const ring = require('worker_threads').workerData;
    const counts = new Int32Array(ring, 0, 4);
    const bytes = new Uint8Array(ring, 16);
    const kind = fs.fstatSync(0);
    const input = require('tty').isatty(0) ? new (require('tty').ReadStream)(0)
      : kind.isFIFO() || kind.isSocket() ? new (require('net').Socket)({ fd: 0, readable: true, writable: false })
      : fs.createReadStream(null, { fd: 0 });
    input.on('data', (chunk) => {
      for (let sent = 0; sent < chunk.length;) {
        const written = Atomics.load(counts, 0);
        const read = Atomics.load(counts, 1);
        const room = bytes.length - ((written - read) >>> 0);
        if (room === 0) { Atomics.wait(counts, 1, read); continue; }
        const n = Math.min(room, chunk.length - sent);
        for (let i = 0; i < n; i++) bytes[(written + i) & (bytes.length - 1)] = chunk[sent + i];
        Atomics.store(counts, 0, (written + n) | 0);
        Atomics.notify(counts, 0);
        sent += n;
      }
    });
    const close = () => { Atomics.store(counts, 2, 1); Atomics.notify(counts, 0); };
    input.on('end', close);
    input.on('error', close);
  `, { eval: true, workerData: ring });
  reader.unref();
}
