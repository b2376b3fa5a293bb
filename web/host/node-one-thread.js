// The one-thread engine's input under Node.js (prepended to the generated
// loader, after node-output.js): standard input's events fill the inbox
// (see platform/streams_wasm_one_thread.cpp), as the engine gives the event
// loop its turns.
if (typeof process == 'object' && process.versions && process.versions.node && !Module['veldorInbox']) {
  const inbox = { bytes: [], ended: false, wake: null };
  Module['veldorInbox'] = inbox;
  const wake = () => {
    const resume = inbox.wake;
    inbox.wake = null;
    if (resume) resume();
  };
  process.stdin.on('data', (chunk) => { inbox.bytes.push(new Uint8Array(chunk)); wake(); });
  const close = () => { inbox.ended = true; wake(); };
  process.stdin.on('end', close);
  process.stdin.on('error', close);
}
