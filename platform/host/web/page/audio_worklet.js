// Plays the ring buffer that the program's audio device thread fills (platform/host/web/
// web_audio.cpp, RingControl: read, write, played, underruns, state, latency as 32-bit integers).
class RingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { buffer, control, ring, ringFrames } = options.processorOptions;
    this.control = new Int32Array(buffer, control, 6);
    this.ring = new Float32Array(buffer, ring, 2 * ringFrames);
    this.ringFrames = ringFrames;
    this.soundHeard = false;
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const read = Atomics.load(this.control, 0);
    const write = Atomics.load(this.control, 1);
    const count = Math.min(left.length, write - read);
    for (let i = 0; i < count; ++i) {
      const at = 2 * ((read + i) % this.ringFrames);
      left[i] = this.ring[at];
      right[i] = this.ring[at + 1];
    }
    // The ring frame where sound began, which the page matches against the program's frames.
    for (let i = 0; i < count && !this.soundHeard; ++i) {
      if (left[i] !== 0 || right[i] !== 0) {
        this.soundHeard = true;
        this.port.postMessage({ firstSound: read + i });
      }
    }
    Atomics.store(this.control, 0, read + count);
    Atomics.add(this.control, 2, count);
    // Before the first period, and once the device stops, there is nothing to be late for.
    if (count < left.length && write > 0 && Atomics.load(this.control, 4) === 1) {
      Atomics.add(this.control, 3, 1);
    }
    return true;
  }
}

registerProcessor('ring-player', RingPlayer);
