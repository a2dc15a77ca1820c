// A riff line of the rhythm vocabulary read with tables of our own, not with
// the C++ code that wrote the files, and what a reader must find of it in a
// song in 4/4 bars: the readers' tests turn what each reader made of a file
// into plain bars (readBars below) and hand them to checkBars.
import assert from 'node:assert/strict';

export const sixteenthsPerBar = 16;

// The fret of each note name on the low E string, whose open note is MIDI 40.
const fretOfNote = new Map(
    ['E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B', 'C', 'C#', 'D', 'D#'].map((name, fret) => [name, fret]));

// The lengths a token may give, in sixteenths; the first four are the
// generator's own.
const sixteenthsOfLength = new Map([
    ['1', 16], ['1/2', 8], ['1/4', 4], ['1/8', 2],
    ['1/16', 1], ['1/2.', 12], ['1/4.', 6], ['1/8.', 3],
]);
const classicLengths = new Set(['1', '1/2', '1/4', '1/8']);

// A note value as scores name it, and its length in sixteenths.
export const valueOfSixteenths = new Map([
    [16, { value: 'whole', dots: 0 }], [8, { value: 'half', dots: 0 }], [4, { value: 'quarter', dots: 0 }],
    [2, { value: 'eighth', dots: 0 }], [1, { value: '16th', dots: 0 }], [12, { value: 'half', dots: 1 }],
    [6, { value: 'quarter', dots: 1 }], [3, { value: 'eighth', dots: 1 }],
]);
export const sixteenthsOfValue = { whole: 16, half: 8, quarter: 4, eighth: 2, '16th': 1 };

const tokenPattern = /^(>?)([A-G]#?|R)\(([0-9/.]+)\)(PM)?(?:x([1-9][0-9]?))?$/;

// The line's name and beats: each token followed by one blank, a count
// giving that many of its beat, a bar line none. `strings` are the MIDI keys
// of the tuning's open strings, lowest first; a note name sounds that note
// as low as the lowest string reaches it, its fifth and octave above.
export function readRiffLine(riffLine, strings = [40, 45, 50, 55, 59, 64]) {
    assert.ok(riffLine.endsWith(' '), `riff line ${JSON.stringify(riffLine)} must end with a blank`);
    const [name, ...tokens] = riffLine.split(' ').slice(0, -1);
    assert.ok(name.endsWith(':'), `riff line ${JSON.stringify(riffLine)} must start with its name`);
    const beats = [];
    let onset = 0;
    let inBars = false;
    for (const token of tokens) {
        if (token === '|') {
            inBars = true;
            assert.equal(onset % sixteenthsPerBar, 0, `bar line of ${riffLine} where no bar ends`);
            continue;
        }
        const match = tokenPattern.exec(token);
        assert.ok(match && sixteenthsOfLength.has(match[3]), `sample token ${JSON.stringify(token)} is no token`);
        const [, accent, note, length, palmMute, count] = match;
        const rest = note === 'R';
        if (accent || palmMute || count || !classicLengths.has(length) || rest) {
            inBars = true;
        }
        const fret = rest ? null : (((40 + fretOfNote.get(note) - strings[0]) % 12) + 12) % 12;
        for (let i = 0; i < Number(count ?? 1); ++i) {
            const sixteenths = sixteenthsOfLength.get(length);
            beats.push({
                token, onset, sixteenths, rest, fret,
                keys: rest ? [] : [strings[0] + fret, strings[0] + fret + 7, strings[0] + fret + 12],
                accent: accent === '>', palmMute: palmMute === 'PM',
            });
            onset += sixteenths;
        }
    }
    return { name: name.slice(0, -1), beats, sixteenths: onset, inBars };
}

// The bars a song of the line holds: as many as its beats reach into, at
// least one.
export function barCountOf(riff) {
    return Math.max(1, Math.ceil(riff.sixteenths / sixteenthsPerBar));
}

// What a reader found, as plain bars: for each bar its time signature and
// its beats in order, each beat
//   { rest, value: 'whole' ... '16th', dots, keys: [MIDI keys, lowest first],
//     tied: held on from the beat before, accent, palmMute }.
// checkBars asks of them, for the line:
// - every bar 4/4 and full to the sixteenth, no more bars than the line fills;
// - the chords, joined where tied, are the line's chords one for one: onset,
//   length, keys, the accent on the struck beat only, the palm mute over all;
// - rests exactly where the line rests, and after its end to the bar line;
// - a token that lies within one bar is one beat of the value it writes, or,
//   given `writtenValues(start, length)` (how a score writes a length from a
//   place in a bar, as [{ value, dots }]), each chord's part in a bar and
//   each silence of a bar, rests in a row joined, is written in those values.
export function checkBars(riff, bars, where, { writtenValues } = {}) {
    assert.equal(bars.length, barCountOf(riff), `${where}: bars`);
    const beats = [];
    bars.forEach((bar, index) => {
        assert.equal(bar.signature, '4/4', `${where}: time signature of bar ${index + 1}`);
        let filled = 0;
        for (const beat of bar.beats) {
            const base = sixteenthsOfValue[beat.value];
            assert.ok(base !== undefined && beat.dots <= 1, `${where}: bar ${index + 1} has a beat of ${beat.value} with ${beat.dots} dots`);
            const sixteenths = beat.dots ? base * 1.5 : base;
            beats.push({ ...beat, onset: index * sixteenthsPerBar + filled, sixteenths, bar: index });
            filled += sixteenths;
        }
        assert.equal(filled, sixteenthsPerBar, `${where}: sixteenths in bar ${index + 1}`);
    });

    // Chords joined over their ties.
    const chords = [];
    for (const beat of beats.filter((b) => !b.rest)) {
        const last = chords.at(-1);
        if (beat.tied) {
            assert.ok(last && last.onset + last.sixteenths === beat.onset,
                `${where}: a tie at sixteenth ${beat.onset} follows no chord`);
            assert.deepEqual(beat.keys, last.keys, `${where}: a tie at sixteenth ${beat.onset} joins another chord`);
            assert.equal(beat.accent, false, `${where}: a held chord accented again at sixteenth ${beat.onset}`);
            assert.equal(beat.palmMute, last.palmMute, `${where}: palm mute changes within a held chord at ${beat.onset}`);
            last.sixteenths += beat.sixteenths;
        } else {
            chords.push({ onset: beat.onset, sixteenths: beat.sixteenths, keys: beat.keys, accent: beat.accent, palmMute: beat.palmMute });
        }
    }
    const show = (c) => `${c.keys.join('/')}@${c.onset}+${c.sixteenths}${c.accent ? ' >' : ''}${c.palmMute ? ' PM' : ''}`;
    assert.deepEqual(chords.map(show), riff.beats.filter((b) => !b.rest).map(show), `${where}: chords, ties joined`);

    // Rests, as the sixteenths they cover.
    const restsFound = beats.filter((b) => b.rest).flatMap((b) => [...Array(b.sixteenths).keys()].map((i) => b.onset + i));
    const end = barCountOf(riff) * sixteenthsPerBar;
    const restsWanted = [
        ...riff.beats.filter((b) => b.rest).flatMap((b) => [...Array(b.sixteenths).keys()].map((i) => b.onset + i)),
        ...[...Array(end - riff.sixteenths).keys()].map((i) => riff.sixteenths + i),
    ];
    assert.deepEqual(restsFound, restsWanted, `${where}: sixteenths at rest`);

    if (writtenValues) {
        checkWrittenValues(riff, beats, where, writtenValues);
        return;
    }
    // Tokens within one bar, at their own value.
    for (const wanted of riff.beats) {
        const bar = Math.floor(wanted.onset / sixteenthsPerBar);
        if (Math.floor((wanted.onset + wanted.sixteenths - 1) / sixteenthsPerBar) !== bar) {
            continue;
        }
        const found = beats.find((b) => b.onset === wanted.onset);
        const { value, dots } = valueOfSixteenths.get(wanted.sixteenths);
        assert.deepEqual(found && { value: found.value, dots: found.dots, rest: found.rest }, { value, dots, rest: wanted.rest },
            `${where}: ${wanted.token} at sixteenth ${wanted.onset}`);
    }
}

// The beats found from `onset` on that make up `sixteenths`, as values.
function valuesFound(beats, onset, sixteenths) {
    const found = [];
    for (let at = onset; at < onset + sixteenths;) {
        const beat = beats.find((b) => b.onset === at);
        if (!beat) {
            return [...found, `nothing at sixteenth ${at}`];
        }
        found.push({ value: beat.value, dots: beat.dots });
        at += beat.sixteenths;
    }
    return found;
}

function checkWrittenValues(riff, beats, where, writtenValues) {
    const end = barCountOf(riff) * sixteenthsPerBar;
    // What sounds at each sixteenth: a chord's index, or null for silence.
    const at = Array(end).fill(null);
    riff.beats.forEach((beat, index) => {
        for (let i = 0; i < beat.sixteenths; ++i) {
            at[beat.onset + i] = beat.rest ? null : index;
        }
    });
    // Each bar as runs of one chord or of silence.
    for (let barStart = 0; barStart < end; barStart += sixteenthsPerBar) {
        for (let from = barStart; from < barStart + sixteenthsPerBar;) {
            let to = from + 1;
            while (to < barStart + sixteenthsPerBar && at[to] === at[from]) {
                ++to;
            }
            const what = at[from] === null ? 'silence' : riff.beats[at[from]].token;
            assert.deepEqual(valuesFound(beats, from, to - from), writtenValues(from - barStart, to - from),
                `${where}: ${what} from sixteenth ${from} for ${to - from}`);
            from = to;
        }
    }
}
