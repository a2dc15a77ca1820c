// Opens the song files written by interop_write_samples with TuxGuitar's own
// Guitar Pro 4 reader (TuxGuitarRead.java, run with Java's source launcher on
// the jars of Debian's tuxguitar package) and checks what it finds against
// the riff lines, read with tables of our own: a classic line's chords in
// its 32/4 measure, a line of the rhythm vocabulary in bars of 4/4 with its
// rests, note values, ties, accents and palm mutes.
//
// Run through CTest (`make test`), which writes the samples first and passes
// their folder in TOKS_INTEROP_SAMPLES, Java in JAVA and the jars' folder in
// TUXGUITAR_DIR.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { checkBars, readRiffLine, valueOfSixteenths } from './riff_line.mjs';
import { loadManifest } from './samples.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { folder, files, problem } = loadManifest();

// Every file in one run: the Java start-up costs a second.
function readAll() {
    const jars = process.env.TUXGUITAR_DIR ?? '/usr/share/tuxguitar';
    const output = execFileSync(process.env.JAVA ?? 'java',
        ['-cp', `${jars}/lib/*:${jars}/plugins/*`, join(here, 'TuxGuitarRead.java'),
            ...files.map((f) => join(folder, f.path))],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
    return new Map(JSON.parse(output).map((read) => [read.path, read]));
}

const tuxValues = new Map([[1, 'whole'], [2, 'half'], [4, 'quarter'], [8, 'eighth'], [16, '16th']]);

// TuxGuitar numbers strings from the highest, as Guitar Pro does.
const keyOf = (song, note) => song.strings[note.string - 1] + note.fret;

function allOrNone(beat, property, where) {
    const count = beat.notes.filter((n) => n[property]).length;
    assert.ok(count === 0 || count === beat.notes.length, `${where}: ${property} on ${count} of ${beat.notes.length} notes`);
    return count > 0;
}

function barsOf(song, name) {
    return song.measures.map((measure, index) => {
        const where = `${name}: measure ${index + 1}`;
        return {
            signature: `${measure.numerator}/${measure.denominator}`,
            beats: measure.beats.map((beat) => {
                assert.equal(beat.empty, false, `${where}: an empty beat`);
                assert.equal(beat.duration.tuplet || beat.duration.doubleDotted, false, `${where}: a tuplet or two dots`);
                for (const note of beat.notes) {
                    assert.equal(note.heavyAccent || note.otherEffects, false, `${where}: an effect our files never write`);
                }
                return {
                    rest: beat.rest,
                    value: tuxValues.get(beat.duration.value) ?? `value ${beat.duration.value}`,
                    dots: beat.duration.dotted ? 1 : 0,
                    keys: beat.notes.map((n) => keyOf(song, n)).sort((a, b) => a - b),
                    tied: allOrNone(beat, 'tied', where),
                    accent: allOrNone(beat, 'accent', where),
                    palmMute: allOrNone(beat, 'palmMute', where),
                };
            }),
        };
    });
}

// The chord of a beat on the guitar: root on string 6, fifth on 5, octave on
// 4, at the tuning's frets (two frets up where strings are a fourth apart, on
// one fret in a drop tuning).
function chordFrets(fret, strings) {
    const up = strings[1] - strings[0] === 7 ? 0 : 2;
    return [`4:${fret + up}`, `5:${fret + up}`, `6:${fret}`];
}

function defineTests() {
    let read;
    const songOf = (sample) => {
        read ??= readAll();
        const found = read.get(join(folder, sample.path));
        assert.ok(found, `${sample.path}: not read`);
        assert.equal(found.error, undefined, `${sample.path}: TuxGuitar cannot read it`);
        return found.song;
    };

    for (const sample of files) {
        const name = `${sample.path} from "${sample.riff}"`;
        const riff = readRiffLine(sample.riff, sample.strings);
        describe(name, () => {
            test('one guitar track in the tuning, tempo 120, overdriven guitar', () => {
                const song = songOf(sample);
                assert.equal(song.tracks, 1, `${name}: tracks`);
                assert.equal(song.trackName, 'Дорожка 1', `${name}: track name`);
                assert.deepEqual(song.strings, [...sample.strings].reverse(), `${name}: strings, highest first`);
                assert.equal(song.tempo, 120, `${name}: tempo`);
                assert.equal(song.program, 29, `${name}: program`);
            });

            if (!riff.inBars) {
                test('three measures of 32/4, the riff a chord per token in the first', () => {
                    const song = songOf(sample);
                    assert.deepEqual(song.measures.map((m) => `${m.numerator}/${m.denominator}`),
                        ['32/4', '32/4', '32/4'], `${name}: measures`);
                    const found = song.measures[0].beats.map((beat) =>
                        `${tuxValues.get(beat.duration.value)}${beat.duration.dotted ? '.' : ''} ` +
                        beat.notes.map((n) => `${n.string}:${n.fret}${n.tied ? '~' : ''}`).sort().join(' '));
                    const wanted = riff.beats.map((beat) =>
                        `${valueOfSixteenths.get(beat.sixteenths).value} ${chordFrets(beat.fret, sample.strings).join(' ')}`);
                    assert.deepEqual(found, wanted, `${name}: measure 1`);
                    assert.deepEqual(song.measures.slice(1).map((m) => m.beats.flatMap((b) => b.notes)), [[], []],
                        `${name}: measures 2 and 3 hold no note`);
                });
                return;
            }

            test('bars of 4/4: every chord, tie, rest, value, accent and palm mute', () => {
                checkBars(riff, barsOf(songOf(sample), name), name);
            });

            test('every struck chord on strings 6, 5 and 4 at the tuning\'s frets', () => {
                const struck = songOf(sample).measures.flatMap((m) => m.beats)
                    .filter((beat) => !beat.rest && !beat.notes.every((n) => n.tied));
                const found = struck.map((beat) => beat.notes.map((n) => `${n.string}:${n.fret}`).sort());
                const wanted = riff.beats.filter((b) => !b.rest).map((b) => chordFrets(b.fret, sample.strings));
                assert.deepEqual(found, wanted, `${name}: frets`);
            });
        });
    }
}

if (problem) {
    test('the TuxGuitar interop test can run', () => assert.fail(problem));
} else {
    defineTests();
}
