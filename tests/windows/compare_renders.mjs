// node compare_renders.mjs LINUX.wav WINDOWS.wav
//
// Compares the same riff rendered by the Linux build and by the Windows
// build under Wine. Both play the same SoundFont through FluidSynth, of two
// versions (Debian's and the one cross-built for Windows), whose samples
// differ a little; the timing must not differ at all. Measured with two
// riffs and two fonts: the same length to the frame, the whole takes
// correlating at 0.9999997 and 0.9999999, every 0.1 s window with sound at
// 0.99998 or more, while a shift of a single frame brings the whole take
// down to 0.981-0.991. So: the same length, every window at 0.9999 or
// more, and no shift of 1 to 4 frames that fits as well.
import { readFileSync } from 'node:fs';

function samplesOf(path) {
    const bytes = readFileSync(path);
    const data = bytes.indexOf('data', 12);
    if (bytes.toString('latin1', 0, 4) !== 'RIFF' || data < 0) {
        throw new Error(`${path} is no WAV file`);
    }
    const count = bytes.readUInt32LE(data + 4) / 2;
    const samples = new Int16Array(count);
    for (let i = 0; i < count; i++) {
        samples[i] = bytes.readInt16LE(data + 8 + 2 * i);
    }
    return samples;
}

function correlation(a, b, from, to, lag = 0) {
    let ab = 0;
    let aa = 0;
    let bb = 0;
    for (let i = Math.max(from, -lag); i < Math.min(to, b.length - lag); i++) {
        ab += a[i] * b[i + lag];
        aa += a[i] * a[i];
        bb += b[i + lag] * b[i + lag];
    }
    return { value: aa && bb ? ab / Math.sqrt(aa * bb) : 1, energy: aa };
}

const [linuxPath, windowsPath] = process.argv.slice(2);
const linux = samplesOf(linuxPath);
const windows = samplesOf(windowsPath);
const problems = [];
if (linux.length !== windows.length) {
    problems.push(`lengths differ: ${linux.length / 2} frames on Linux, ${windows.length / 2} on Windows`);
}
const whole = correlation(linux, windows, 0, linux.length).value;
const window = 2 * 4410;  // 0.1 s of stereo frames
let worst = { value: 1, at: 0 };
for (let from = 0; from + window <= linux.length; from += window) {
    const { value, energy } = correlation(linux, windows, from, from + window);
    // Windows that hold only a release dying away are too quiet to judge.
    if (energy > 1000 * window && value < worst.value) {
        worst = { value, at: from / 2 };
    }
}
if (worst.value < 0.9999) {
    problems.push(`the 0.1 s from frame ${worst.at} correlate at ${worst.value.toFixed(6)} only`);
}
for (const frames of [1, 2, 3, 4]) {
    for (const lag of [2 * frames, -2 * frames]) {
        const shifted = correlation(linux, windows, 0, linux.length, lag).value;
        if (shifted >= whole) {
            problems.push(`shifted by ${lag / 2} frames the takes fit as well (${shifted} >= ${whole})`);
        }
    }
}
console.log(`${linux.length / 2} frames, whole take ${whole.toFixed(7)}, worst 0.1 s ${worst.value.toFixed(6)}`);
if (problems.length > 0) {
    console.error(problems.join('\n'));
    process.exit(1);
}
