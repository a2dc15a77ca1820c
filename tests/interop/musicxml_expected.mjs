// What a MusicXML sample should hold, worked out from its riff line and the
// tuning's open strings alone (never with the C++ code that wrote it), and
// how a score writes lengths, as guitar scores in 4/4 do.
import { barCountOf, readRiffLine, sixteenthsPerBar } from './riff_line.mjs';

export { sixteenthsPerBar };

// The riff's name, its beats (riff_line.mjs), its bars, and per chord: the
// note's key on the lowest string at (note - open string) mod 12 with the
// fifth and the octave above it, the root on string 6 and the others on
// strings 5 and 4 (two frets higher where those strings are a fourth apart,
// on the same fret in a drop tuning), where it starts and its length, in
// sixteenths, and how it is struck.
export function expectedRiff(sample) {
    const riff = readRiffLine(sample.riff, sample.strings);
    const strings = sample.strings;
    const up = strings[1] - strings[0] === 7 ? 0 : 2;
    const chords = riff.beats.filter((b) => !b.rest).map((b) => ({
        keys: b.keys,
        places: `6:${b.fret} 5:${b.fret + up} 4:${b.fret + up}`,
        start: b.onset,
        sixteenths: b.sixteenths,
        accent: b.accent,
        palmMute: b.palmMute,
    }));
    return { name: riff.name, riff, chords, bars: barCountOf(riff) };
}

// The values a plain and a dotted note may be written in, longest first,
// with their lengths in sixteenths.
const values = [
    { value: 'whole', dots: 0, sixteenths: 16 },
    { value: 'half', dots: 1, sixteenths: 12 },
    { value: 'half', dots: 0, sixteenths: 8 },
    { value: 'quarter', dots: 1, sixteenths: 6 },
    { value: 'quarter', dots: 0, sixteenths: 4 },
    { value: 'eighth', dots: 1, sixteenths: 3 },
    { value: 'eighth', dots: 0, sixteenths: 2 },
    { value: '16th', dots: 0, sixteenths: 1 },
];

// How a score writes `length` sixteenths from `start` in a bar, as tied
// values: at each place the longest value that fits and starts on a
// multiple of its plain length (a dotted one on a multiple of twice it), so
// that every beat it crosses shows; in a riff in bars also any value that
// lies within one beat, wherever it starts there (a sixteenth and a dotted
// eighth, as scores write them).
export function scoreValues(start, length, inBars) {
    const written = [];
    while (length > 0) {
        const fits = values.find((v) => {
            const plain = v.dots ? (v.sixteenths * 2) / 3 : v.sixteenths;
            const alignment = v.dots ? 2 * plain : plain;
            const withinABeat = inBars && Math.floor(start / 4) === Math.floor((start + v.sixteenths - 1) / 4);
            return v.sixteenths <= length && (start % alignment === 0 || withinABeat);
        });
        written.push({ value: fits.value, dots: fits.dots });
        start += fits.sixteenths;
        length -= fits.sixteenths;
    }
    return written;
}

// The palm-muted passages of a riff, as [first sixteenth, end): from a muted
// chord over the rests after it while the next chord is muted too, to the
// end of the last muted chord.
export function palmMutePassages(riff) {
    const passages = [];
    let open = null;
    for (const beat of riff.beats.filter((b) => !b.rest)) {
        if (beat.palmMute) {
            open ??= { from: beat.onset };
            open.to = beat.onset + beat.sixteenths;
        } else if (open) {
            passages.push(open);
            open = null;
        }
    }
    if (open) {
        passages.push(open);
    }
    return passages.map((p) => [p.from, p.to]);
}
