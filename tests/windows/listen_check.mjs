// node listen_check.mjs RECORDING.raw "RIFF LINE" [--count-in] [--key-at SECONDS]
//
// Checks a recording of the riff line played at tempo 120 (16-bit stereo at
// 44.1 kHz, as parec records the monitor of the test's sink) by ear: sound
// starts once; in the middle of every chord the strongest of the twelve power
// chords is the line's, each scored by the first six partials of its three
// notes (Goertzel filters over a Hann window, as the Linux listening test
// does); the last chord's release dies away into silence. With --count-in
// the sound starts with a bar of four clicks half a second apart, each loud
// at its beat and dying away before the next, and the riff comes on the
// next beat. With --key-at, the second of the recording the key that
// started the play was pressed at, it says how long the first sound took.
// The recording must hold the whole riff from its first sound on, on a sink
// that holds a second or more too.
import { readFileSync } from 'node:fs';

const rate = 44100;
const [path, line, ...options] = process.argv.slice(2);
const countIn = options.includes('--count-in');
const keyAt = options.includes('--key-at') ? Number(options[options.indexOf('--key-at') + 1]) : null;
const bytes = readFileSync(path);
const frames = Math.floor(bytes.length / 4);
const mono = new Float64Array(frames);
for (let i = 0; i < frames; i++) {
    mono[i] = bytes.readInt16LE(4 * i) + bytes.readInt16LE(4 * i + 2);
}

const names = ['E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B', 'C', 'C#', 'D', 'D#'];
const sixteenths = { '1': 16, '1/2': 8, '1/4': 4, '1/8': 2 };
const chords = line.trim().split(' ').slice(1).map((token) => {
    const [, name, length] = /^([A-G]#?)\(([0-9/]+)\)$/.exec(token);
    return { root: names.indexOf(name), frames: (sixteenths[length] * rate) / 8 };
});

function magnitude(windowed, hz) {
    const coefficient = 2 * Math.cos((2 * Math.PI * hz) / rate);
    let previous = 0;
    let beforePrevious = 0;
    for (const x of windowed) {
        const current = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return Math.sqrt(Math.max(0, previous ** 2 + beforePrevious ** 2 - coefficient * previous * beforePrevious));
}

function rootsByStrength(from, count) {
    const windowed = new Float64Array(count);
    for (let i = 0; i < count; i++) {
        windowed[i] = (mono[from + i] ?? 0) * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / count));
    }
    const keyScores = [];
    for (let key = 0; key < 24; key++) {
        const hz = 440 * 2 ** ((40 + key - 69) / 12);
        let score = 0;
        for (let partial = 1; partial <= 6; partial++) {
            score += magnitude(windowed, hz * partial);
        }
        keyScores.push(score);
    }
    const scores = names.map((_, root) => keyScores[root] + keyScores[root + 7] + keyScores[root + 12]);
    return names.map((_, root) => root).sort((a, b) => scores[b] - scores[a]);
}

const problems = [];
const loud = (i) => Math.abs(mono[i]) > 200;
let start = 0;
while (start < frames && !loud(start)) {
    start++;
}
if (start === frames) {
    console.error('nothing was heard');
    process.exit(1);
}
const beat = rate / 2;
// Where the riff (or its count-in) began: its first sound.
const begin = start;
if (countIn) {
    const energy = (from, count) => {
        let sum = 0;
        for (let i = from; i < from + count; i++) {
            sum += (mono[i] ?? 0) ** 2;
        }
        return sum / count;
    };
    for (let click = 0; click < 4; click++) {
        const at = begin + click * beat;
        const struck = energy(at, rate / 20);
        const after = energy(at + Math.floor(beat * 0.7), rate / 20);
        if (!(struck > 20 * after)) {
            problems.push(`count-in click ${click + 1} is not heard at its beat ` +
                `(${struck.toFixed(0)} against ${after.toFixed(0)} before the next)`);
        }
    }
}
let at = begin + (countIn ? 4 * beat : 0);
const heard = [];
chords.forEach((chord, i) => {
    // The chord's later part, where the one before has died away most; a
    // short chord after a long one may still hear its release strongest,
    // so there the chord must come right after it.
    const [first, second] = rootsByStrength(at + Math.floor(chord.frames * 0.3),
        Math.floor(chord.frames * 0.65));
    const before = i > 0 ? chords[i - 1].root : -1;
    const root = first === before && second === chord.root ? second : first;
    heard.push(names[root]);
    if (root !== chord.root) {
        problems.push(`at ${((at - start) / rate).toFixed(3)} s ${names[root]} sounds, not ${names[chord.root]}`);
    }
    at += chord.frames;
});
// The last chord sounds to its end (an output closed too early drops what
// it still holds), its release dies away within two seconds, and nothing
// sounds after it.
let last = frames - 1;
while (last > start && !loud(last)) {
    last--;
}
if (last < at - rate / 50) {
    problems.push(`the sound stops ${((at - last) / rate).toFixed(3)} s before the riff's end`);
}
if (last > at + 2 * rate) {
    problems.push(`sound goes on ${((last - at) / rate).toFixed(2)} s after the last chord`);
}
const latency = keyAt === null ? '' : `, ${(start / rate - keyAt).toFixed(3)} s after the key`;
console.log(`heard from ${(start / rate).toFixed(3)} s${latency}: ${heard.join(' ')}; ` +
    `the release ends ${((Math.max(last, at) - at) / rate).toFixed(2)} s after the last chord`);
if (problems.length > 0) {
    console.error(problems.join('\n'));
    process.exit(1);
}
