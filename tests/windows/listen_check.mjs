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
// With --slow-sink the recording may lack the riff's first moments: a sink
// that holds a second or more rewinds to mix a new stream in at once, after
// its monitor has passed that stretch on, so what speakers play whole the
// monitor gives without its start. The chords' attacks then say where the
// riff began.
import { readFileSync } from 'node:fs';

const rate = 44100;
const [path, line, ...options] = process.argv.slice(2);
const countIn = options.includes('--count-in');
const slowSink = options.includes('--slow-sink');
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
// Where the riff (or its count-in) began: its first sound, or with
// --slow-sink the start, from 2 s before the first sound to just after it,
// at which the loudness rises most just after the chord changes (and
// clicks) the recording holds. The loudness is taken over 30 ms every
// 10 ms, its rise over 30 ms.
const step = rate / 100;
const level = [];
for (let from = 0; from + 3 * step <= frames; from += step) {
    let sum = 0;
    for (let i = from; i < from + 3 * step; i++) {
        sum += mono[i] ** 2;
    }
    level.push(Math.log(1 + sum / (3 * step)));
}
const rise = (k) => (k >= 3 && k < level.length ? Math.max(0, level[k] - level[k - 3]) : 0);
const changes = [];
for (let click = 0; countIn && click < 4; click++) {
    changes.push(click * beat);
}
chords.reduce((offset, chord) => {
    changes.push(offset);
    return offset + chord.frames;
}, countIn ? 4 * beat : 0);
let begin = start;
let bestScore = -1;
for (let candidate = start - 2 * rate; slowSink && candidate <= start; candidate += step) {
    let score = 0;
    for (const change of changes) {
        const at = candidate + change;
        if (at >= start + rate / 50) {
            // A change dips as the chord before is let go and rises with
            // the new one's attack, within 50 ms.
            const k = Math.round(at / step);
            score += Math.max(rise(k + 1), rise(k + 2), rise(k + 3), rise(k + 4), rise(k + 5));
        }
    }
    if (score > bestScore) {
        bestScore = score;
        begin = candidate;
    }
}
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
        if (at < start) {
            continue;  // not in the recording
        }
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
    if (at + Math.floor(chord.frames * 0.3) < start) {
        heard.push('-');  // before the recording's first sound
        at += chord.frames;
        return;
    }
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
const missed = begin < start ? ` (its first ${((start - begin) / rate).toFixed(3)} s not in the recording)` : '';
console.log(`heard from ${(start / rate).toFixed(3)} s${latency}${missed}: ${heard.join(' ')}; ` +
    `the release ends ${((Math.max(last, at) - at) / rate).toFixed(2)} s after the last chord`);
if (problems.length > 0) {
    console.error(problems.join('\n'));
    process.exit(1);
}
