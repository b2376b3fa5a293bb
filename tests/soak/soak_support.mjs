// What both soaks share: flag parsing, a seeded generator, a UCI engine
// driven over pipes as a tournament manager would, and the game scheduler.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export function parseArgs(list) {
  const out = {};
  for (let i = 0; i < list.length; i++) {
    if (list[i].startsWith('--')) out[list[i].slice(2)] = list[i + 1], i++;
  }
  return out;
}

// Small deterministic generator, so a failing game can be replayed by its seed.
export function rng(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

export class Engine {
  constructor(name, command) {
    this.name = name;
    this.proc = spawn(command, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = [];
    this.waiters = [];
    this.exited = null;
    createInterface({ input: this.proc.stdout }).on('line', (line) => {
      this.lines.push(line);
      this.wake();
    });
    this.proc.on('exit', (code, signal) => {
      this.exited = { code, signal };
      this.wake();
    });
    this.proc.stdin.on('error', () => {});
  }
  wake() {
    for (const w of this.waiters.splice(0)) w();
  }
  send(line) {
    if (!this.exited) this.proc.stdin.write(line + '\n');
  }
  // The lines up to and including the first one matching re; null on exit or timeout.
  async collect(re, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    const seen = [];
    for (;;) {
      while (this.lines.length) {
        const line = this.lines.shift();
        seen.push(line);
        if (re.test(line)) return seen;
      }
      if (this.exited) return null;
      const left = deadline - Date.now();
      if (left <= 0) return null;
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }
  // The first line matching re, or null on exit or timeout.
  async expect(re, timeoutMs) {
    const lines = await this.collect(re, timeoutMs);
    return lines ? lines[lines.length - 1] : null;
  }
  // "uci", then each option as "setoption name NAME value VALUE", then "isready".
  async start(options) {
    this.send('uci');
    if (!(await this.expect(/^uciok$/, 5000))) return false;
    for (const [name, value] of Object.entries(options)) this.send(`setoption name ${name} value ${value}`);
    this.send('isready');
    return (await this.expect(/^readyok$/, 5000)) !== null;
  }
  async quit() {
    this.send('quit');
    const exited = await new Promise((resolve) => {
      if (this.exited) return resolve(true);
      const timer = setTimeout(() => resolve(false), 3000);
      this.proc.on('exit', () => { clearTimeout(timer); resolve(true); });
    });
    if (!exited) this.proc.kill('SIGKILL');
    return exited && this.exited.code === 0;
  }
}

// Plays games 0 .. count - 1, at most `concurrency` at a time; returns the
// results and shows each failed one (every one with `verbose`) as it ends.
export async function playAll(count, concurrency, playGame, verbose, describe) {
  const results = [];
  let next = 0;
  async function worker() {
    while (next < count) {
      const r = await playGame(next++);
      results.push(r);
      if (r.illegal || r.timeLoss || r.crash || verbose) console.log(describe(r));
    }
  }
  await Promise.all(Array.from({ length: Math.min(concurrency, count) }, worker));
  return results;
}
