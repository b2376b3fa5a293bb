// Short tones made on the spot, for a move, a capture, a check and time
// running low: no sound files to fetch.
let context = null;

const TONES = {
  move: [[520, 0.05]],
  capture: [[300, 0.04], [220, 0.06]],
  check: [[740, 0.06], [880, 0.08]],
  low: [[1000, 0.04]],
};

export function playSound(kind) {
  context ||= new AudioContext();
  let at = context.currentTime;
  for (const [frequency, length] of TONES[kind]) {
    const tone = context.createOscillator();
    const volume = context.createGain();
    tone.frequency.value = frequency;
    volume.gain.setValueAtTime(0.15, at);
    volume.gain.exponentialRampToValueAtTime(0.001, at + length);
    tone.connect(volume).connect(context.destination);
    tone.start(at);
    tone.stop(at + length);
    at += length;
  }
}

// The sound of a move: a check above a capture above a plain move.
export const moveSound = (san) => (san.includes('+') || san.includes('#') ? 'check' : san.includes('x') ? 'capture' : 'move');
