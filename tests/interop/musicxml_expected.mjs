// What a MusicXML sample should hold, worked out from its riff line and the
// tuning's open strings alone (never with the C++ code that wrote it).

export const sixteenthsPerBar = 16;

const noteNames = ['E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B', 'C', 'C#', 'D', 'D#'];
const sixteenthsOfDuration = new Map([['1', 16], ['1/2', 8], ['1/4', 4], ['1/8', 2]]);

// The riff's name, and per token a power chord: the note's key on the
// lowest string at (note - open string) mod 12 with the fifth and the octave
// above it, the root on string 6 and the others on strings 5 and 4 (two
// frets higher where those strings are a fourth apart, on the same fret in a
// drop tuning), and its length.
export function expectedRiff(sample) {
    const [name, ...rest] = sample.riff.split(' ');
    const tokens = rest.slice(0, -1);
    const strings = sample.strings;
    const up = strings[1] - strings[0] === 7 ? 0 : 2;
    let start = 0;
    const chords = tokens.map((token) => {
        const match = /^([A-G]#?)\(([0-9/]+)\)$/.exec(token);
        if (!match || !noteNames.includes(match[1]) || !sixteenthsOfDuration.has(match[2])) {
            throw new Error(`sample token ${JSON.stringify(token)} is not a note and a duration`);
        }
        const fret = (((40 + noteNames.indexOf(match[1]) - strings[0]) % 12) + 12) % 12;
        const root = strings[0] + fret;
        const sixteenths = sixteenthsOfDuration.get(match[2]);
        const chord = {
            keys: [root, root + 7, root + 12],
            places: `6:${fret} 5:${fret + up} 4:${fret + up}`,
            start,
            sixteenths,
        };
        start += sixteenths;
        return chord;
    });
    return {
        name: name.replace(/:$/, ''),
        chords,
        bars: Math.max(1, Math.ceil(start / sixteenthsPerBar)),
    };
}
