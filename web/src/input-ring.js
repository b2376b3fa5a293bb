// The page's end of the engine's input ring (platform/streams_wasm.cpp reads
// the other end): four 32-bit words — bytes written in all, bytes read in
// all, the end-of-input flag, unused — then a power of two of bytes. The
// page's thread may not wait, so what does not fit yet is kept and written
// when the engine has read on.
const CAPACITY = 1 << 16;
const encoder = new TextEncoder();

export function createInputRing() {
  const buffer = new SharedArrayBuffer(16 + CAPACITY);
  const counts = new Int32Array(buffer, 0, 4);
  const bytes = new Uint8Array(buffer, 16);
  const queue = [];
  let retry = 0;

  function flush() {
    while (queue.length) {
      const chunk = queue[0];
      const written = Atomics.load(counts, 0);
      const room = CAPACITY - ((written - Atomics.load(counts, 1)) >>> 0);
      if (room === 0) break;
      const n = Math.min(room, chunk.length);
      for (let i = 0; i < n; i++) bytes[(written + i) & (CAPACITY - 1)] = chunk[i];
      Atomics.store(counts, 0, (written + n) | 0);
      Atomics.notify(counts, 0);
      if (n === chunk.length) queue.shift();
      else queue[0] = chunk.subarray(n);
    }
    if (queue.length && !retry) retry = setTimeout(() => { retry = 0; flush(); }, 5);
  }

  return {
    buffer,
    writeLine(line) {
      queue.push(encoder.encode(line + '\n'));
      flush();
    },
  };
}
