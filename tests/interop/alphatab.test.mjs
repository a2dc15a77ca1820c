// Opens the song files written by interop_write_samples with alphaTab, an
// independent Guitar Pro reader, and checks that it finds the song TOKS means
// to write. What each file should hold is worked out here from its riff line
// alone, with tables of our own, not with the C++ code that wrote it.
//
// Run through CTest (`make test`), which writes the samples first and passes
// their folder in TOKS_INTEROP_SAMPLES.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { barCountOf, checkBars, readRiffLine } from './riff_line.mjs';
import { loadManifest } from './samples.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pinnedVersion = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8'))
    .devDependencies['@coderline/alphatab'];

// ---------------------------------------------------------------------------
// alphaTab and the samples, or a failure that says what to do.

async function loadAlphaTab() {
    const installed = join(here, 'node_modules', '@coderline', 'alphatab', 'package.json');
    if (!existsSync(installed)) {
        return {
            problem: `alphaTab is not installed in ${join(here, 'node_modules')}. ` +
                'Run `make test`, which installs it (npm ci in tests/interop) before the tests.',
        };
    }
    const version = JSON.parse(readFileSync(installed, 'utf8')).version;
    if (version !== pinnedVersion) {
        return {
            problem: `alphaTab ${version} is installed but package.json pins ${pinnedVersion}. ` +
                'Run `make test` (or `npm ci` in tests/interop) to install the pinned one.',
        };
    }
    return { alphaTab: await import('@coderline/alphatab') };
}

const { alphaTab, problem: alphaTabProblem } = await loadAlphaTab();
const { folder, files, problem: samplesProblem } = loadManifest();

// ---------------------------------------------------------------------------
// What a riff line says, read with tables independent of the C++ code.

// The fret of each note name on the low E string.
const fretOfNote = new Map(
    ['E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B', 'C', 'C#', 'D', 'D#'].map((name, fret) => [name, fret]));

// The duration texts between the parentheses and alphaTab's names for them.
const durationOfText = new Map([['1', 'Whole'], ['1/2', 'Half'], ['1/4', 'Quarter'], ['1/8', 'Eighth']]);

// Every token is followed by one blank; the name and its colon come first.
function tokensOf(riffLine) {
    assert.ok(riffLine.endsWith(' '), `riff line ${JSON.stringify(riffLine)} must end with a blank`);
    return riffLine.split(' ').slice(1, -1);
}

// The open strings of the sample's tuning as MIDI keys, lowest first.
const standardStrings = [40, 45, 50, 55, 59, 64];

// A note name sounds that note: on the tuning's lowest string it lies at
// (note - open string) mod 12.
function expectedBeat(token, strings) {
    const match = /^([A-G]#?)\(([0-9/]+)\)$/.exec(token);
    assert.ok(match && fretOfNote.has(match[1]) && durationOfText.has(match[2]),
        `sample token ${JSON.stringify(token)} is not a note name followed by a duration`);
    const fret = (((40 + fretOfNote.get(match[1]) - strings[0]) % 12) + 12) % 12;
    return { token, fret, duration: durationOfText.get(match[2]) };
}

// ---------------------------------------------------------------------------
// The song every file should hold around its riff.

const overdrivenGuitar = 29;

// Guitar Pro numbers strings from the highest (string 1 = high E); alphaTab
// numbers them from the lowest (string 1 = low E). Its Guitar Pro 3-5
// importer sets note.string = stringCount - (gpString - 1), so on six strings
// Guitar Pro string s is alphaTab string 7 - s. The pitch check below does
// not depend on this conversion, so a mistake in it cannot hide a fault.
const alphaTabString = (gpString) => 7 - gpString;

// One power chord per token: the root on string 6, the fifth on string 5 and
// the octave on string 4. Where each string is a fourth above the one below
// (every standard tuning) the fifth and octave lie two frets above the root;
// in a drop tuning, whose strings 5 and 4 are a fifth and an octave above
// string 6, on the same fret.
function expectedChord(fret, strings) {
    const up = strings[1] - strings[0] === 7 ? 0 : 2;
    return [
        { gpString: 4, fret: fret + up, pitch: strings[0] + fret + 12 },
        { gpString: 5, fret: fret + up, pitch: strings[0] + fret + 7 },
        { gpString: 6, fret, pitch: strings[0] + fret },
    ];
}

function describeNotes(notes) {
    return notes.length === 0
        ? 'no notes'
        : notes.map((n) => `GP string ${n.gpString} fret ${n.fret} (MIDI ${n.pitch})`).join(', ');
}

// ---------------------------------------------------------------------------
// Reading a file with alphaTab.

// Guitar Pro 4 files keep their texts in the Windows code page of the machine
// that wrote them; ours is Cyrillic (Windows-1251). alphaTab decodes as UTF-8
// unless told otherwise.
const textEncoding = 'windows-1251';

function settings() {
    const result = new alphaTab.Settings();
    result.importer.encoding = textEncoding;
    return result;
}

// Loads through ScoreLoader, the way an application would, with alphaTab's
// log captured. alphaTab exposes no file version on the Score: its Guitar Pro
// 3-5 importer only logs the version it detected, at debug level, so the log
// is where the test finds it.
function loadScore(name, bytes) {
    const log = [];
    const previous = { logger: alphaTab.Logger.log, level: alphaTab.Logger.logLevel };
    const keep = (level) => (category, message) => log.push({ level, category, message: String(message) });
    alphaTab.Logger.log = { debug: keep('debug'), info: keep('info'), warning: keep('warning'), error: keep('error') };
    alphaTab.Logger.logLevel = alphaTab.LogLevel.Debug;
    try {
        return { score: alphaTab.importer.ScoreLoader.loadScoreFromBytes(bytes, settings()), log };
    } catch (error) {
        throw new Error(`${name}: alphaTab cannot read the file: ${error.message}`, { cause: error });
    } finally {
        alphaTab.Logger.log = previous.logger;
        alphaTab.Logger.logLevel = previous.level;
    }
}

// ScoreLoader fails on a file that ends too early but says nothing about
// bytes left over after the last beat, so the Guitar Pro 3-5 importer is run
// once more on a plain buffer to see where it stopped.
function bytesConsumed(bytes) {
    const importer = alphaTab.Environment.buildImporters().find((i) => i.name === 'Guitar Pro 3-5');
    assert.ok(importer, 'alphaTab has no Guitar Pro 3-5 importer');
    const buffer = alphaTab.io.ByteBuffer.fromBuffer(bytes);
    importer.init(buffer, settings());
    importer.readScore();
    return buffer.position;
}

function durationName(value) {
    return alphaTab.model.Duration[value] ?? `unknown duration ${value}`;
}

// The notes of a beat as Guitar Pro strings, ordered from string 1 down.
function notesOf(beat, tunings) {
    return beat.notes
        .map((note) => ({
            gpString: tunings.length + 1 - note.string,
            fret: note.fret,
            pitch: note.realValue,
        }))
        .sort((a, b) => a.gpString - b.gpString);
}

function beatSummary(beat, tunings) {
    const kind = beat.isEmpty ? 'empty ' : beat.isRest ? 'rest ' : '';
    const extras = [
        beat.dots ? `${beat.dots} dot(s)` : '',
        beat.hasTuplet ? `tuplet ${beat.tupletNumerator}:${beat.tupletDenominator}` : '',
    ].filter(Boolean).join(', ');
    return `${kind}${durationName(beat.duration)}${extras ? ` [${extras}]` : ''}: ` +
        describeNotes(notesOf(beat, tunings));
}

// ---------------------------------------------------------------------------
// A line of the rhythm vocabulary, in 4/4 bars.

const alphaTabValues = new Map([[1, 'whole'], [2, 'half'], [4, 'quarter'], [8, 'eighth'], [16, '16th']]);

// Whether all notes of a beat have a property, failing when only some do.
function allOrNone(beat, has, what, where) {
    const count = beat.notes.filter(has).length;
    assert.ok(count === 0 || count === beat.notes.length, `${where}: ${what} on ${count} of ${beat.notes.length} notes`);
    return count > 0;
}

function barsOf(score, name) {
    return score.tracks[0].staves[0].bars.map((bar, index) => {
        const where = `${name}: measure ${index + 1}`;
        assert.equal(bar.voices.filter((voice) => !voice.isEmpty).length, 1, `${where}: voices with beats`);
        const master = score.masterBars[index];
        return {
            signature: `${master.timeSignatureNumerator}/${master.timeSignatureDenominator}`,
            beats: bar.voices[0].beats.map((beat) => {
                assert.equal(beat.hasTuplet, false, `${where}: a tuplet`);
                assert.equal(beat.isEmpty, false, `${where}: an empty beat`);
                return {
                    rest: beat.isRest,
                    value: alphaTabValues.get(beat.duration) ?? `duration ${beat.duration}`,
                    dots: beat.dots,
                    keys: beat.notes.map((n) => n.realValue).sort((a, b) => a - b),
                    tied: allOrNone(beat, (n) => n.isTieDestination, 'a tie', where),
                    accent: allOrNone(beat, (n) => n.accentuated !== alphaTab.model.AccentuationType.None, 'an accent', where),
                    palmMute: allOrNone(beat, (n) => n.isPalmMute, 'a palm mute', where),
                };
            }),
        };
    });
}

function defineBarTests(name, riff, strings, read) {
    test(`${barCountOf(riff)} measure(s) of 4/4: every chord, tie, rest, value, accent and palm mute`, () => {
        checkBars(riff, barsOf(read().score, name), name);
    });

    test('chords on strings 6, 5 and 4 at the tuning\'s frets; accents plain, no other effect', () => {
        const { score } = read();
        const tunings = score.tracks[0].staves[0].stringTuning.tunings;
        const chords = riff.beats.filter((b) => !b.rest);
        const struck = score.tracks[0].staves[0].bars.flatMap((bar) => bar.voices[0].beats)
            .filter((beat) => !beat.isRest && !beat.notes.every((n) => n.isTieDestination));
        assert.equal(struck.length, chords.length, `${name}: chords struck`);
        struck.forEach((beat, index) => {
            const where = `${name}: chord ${index + 1} (${chords[index].token})`;
            assert.equal(describeNotes(notesOf(beat, tunings)),
                describeNotes(expectedChord(chords[index].fret, strings)), where);
            for (const note of beat.notes) {
                assert.ok(note.accentuated !== alphaTab.model.AccentuationType.Heavy, `${where}: a heavy accent`);
                assert.ok(!note.isGhost && !note.isDead && !note.isStaccato && !note.isLetRing &&
                    !note.hasBend && !note.isHammerPullOrigin && note.slideOutType === alphaTab.model.SlideOutType.None &&
                    note.harmonicType === alphaTab.model.HarmonicType.None && note.vibrato === alphaTab.model.VibratoType.None,
                    `${where}: an effect our files never write`);
            }
        });
    });
}

// ---------------------------------------------------------------------------

function defineTests() {
    describe('sample folder', () => {
        test('the manifest lists samples', () => {
            assert.ok(Array.isArray(files) && files.length > 0, `no sample in ${folder}/manifest.json`);
        });

        test('holds the listed files, complete, and nothing left over from writing them', () => {
            const expected = ['manifest.json', ...files.map((f) => f.path)].sort();
            assert.deepEqual(readdirSync(folder).sort(), expected, `files in ${folder}`);
            for (const f of files) {
                assert.equal(statSync(join(folder, f.path)).size, f.size, `size of ${f.path}`);
            }
        });
    });

    for (const sample of files) {
        const name = `${sample.path} from "${sample.riff}"`;
        describe(name, () => {
            const bytes = new Uint8Array(readFileSync(join(folder, sample.path)));
            const strings = sample.strings ?? standardStrings;
            const riff = readRiffLine(sample.riff, strings);
            const expectedBeats = riff.inBars ? []
                : tokensOf(sample.riff).map((token) => expectedBeat(token, strings));
            let loaded;
            const read = () => (loaded ??= loadScore(name, bytes));
            const track = () => read().score.tracks[0];
            const staff = () => track().staves[0];

            test('is read as a Guitar Pro 4.06 file, to its last byte, without complaint', () => {
                const { log } = read();
                const found = log.find((e) => /Guitar Pro version .* detected/.test(e.message));
                assert.equal(found?.message, 'Guitar Pro version 4.06 detected', `${name}: version`);
                assert.ok(log.some((e) => e.message === 'Score imported using Guitar Pro 3-5'),
                    `${name}: not imported by the Guitar Pro 3-5 importer`);
                const complaints = log.filter((e) => e.level === 'warning' || e.level === 'error');
                assert.deepEqual(complaints, [], `${name}: alphaTab warned while reading`);
                assert.equal(bytesConsumed(bytes), bytes.length,
                    `${name}: the reader stopped at byte ${bytesConsumed(bytes)} of ${bytes.length}`);
            });

            test('song: no texts, tempo 120, key of C major, no triplet feel', () => {
                const { score } = read();
                for (const field of ['title', 'subTitle', 'artist', 'album', 'words', 'copyright', 'tab',
                    'instructions', 'notices']) {
                    assert.equal(score[field], '', `${name}: song ${field}`);
                }
                assert.equal(score.tempo, 120, `${name}: tempo`);
                for (const bar of staff().bars) {
                    assert.equal(bar.keySignature, alphaTab.model.KeySignature.C,
                        `${name}: key signature of measure ${bar.index + 1}`);
                    assert.equal(bar.keySignatureType, alphaTab.model.KeySignatureType.Major,
                        `${name}: key type of measure ${bar.index + 1}`);
                }
                for (const masterBar of score.masterBars) {
                    assert.equal(masterBar.tripletFeel, alphaTab.model.TripletFeel.NoTripletFeel,
                        `${name}: triplet feel of measure ${masterBar.index + 1}`);
                }
            });

            test(`track: one six-string guitar in ${sample.tuning}, no capo, red, overdriven guitar`, () => {
                const { score } = read();
                assert.equal(score.tracks.length, 1, `${name}: track count`);
                assert.equal(track().name, 'Дорожка 1', `${name}: track name read as ${textEncoding}`);
                assert.equal(track().staves.length, 1, `${name}: staff count`);
                assert.equal(staff().isPercussion, false, `${name}: percussion track`);
                // alphaTab keeps the tunings in file order, highest string first.
                assert.deepEqual(staff().stringTuning.tunings, [...strings].reverse(), `${name}: tuning`);
                // The number of frets (24 in our files) is skipped by alphaTab's
                // importer and appears nowhere in its model, so it cannot be checked.
                assert.equal(staff().capo, 0, `${name}: capo`);
                const { r, g, b } = track().color;
                assert.deepEqual({ r, g, b }, { r: 255, g: 0, b: 0 }, `${name}: track colour`);
                const playback = track().playbackInfo;
                assert.equal(playback.program, overdrivenGuitar, `${name}: MIDI instrument`);
                assert.equal(playback.port, 1, `${name}: MIDI port`);
                // alphaTab counts channels from 0: channel 1, effects on channel 2.
                assert.equal(playback.primaryChannel, 0, `${name}: MIDI channel (0-based)`);
                assert.equal(playback.secondaryChannel, 1, `${name}: effects channel (0-based)`);
                // Volume and balance on Guitar Pro's 0-16 scale, balance 8 centred.
                assert.equal(playback.volume, 13, `${name}: channel volume`);
                assert.equal(playback.balance, 8, `${name}: channel balance`);
                assert.equal(playback.isMute || playback.isSolo, false, `${name}: mute or solo`);
            });

            if (riff.inBars) {
                defineBarTests(name, riff, strings, read);
                return;
            }

            test('three measures, each in 32/4', () => {
                const { score } = read();
                const signatures = score.masterBars.map(
                    (m) => `${m.timeSignatureNumerator}/${m.timeSignatureDenominator}`);
                assert.deepEqual(signatures, ['32/4', '32/4', '32/4'], `${name}: measures`);
                assert.equal(staff().bars.length, 3, `${name}: measures of the track`);
            });

            test('measure 1: one power chord per token, in order', () => {
                const bar = staff().bars[0];
                const tunings = staff().stringTuning.tunings;
                assert.equal(bar.voices.length, 1, `${name}: voices in measure 1`);
                const found = bar.voices[0].beats.map((beat) => beatSummary(beat, tunings));
                const expected = expectedBeats.map(
                    (beat) => `${beat.duration}: ${describeNotes(expectedChord(beat.fret, strings))}`);
                assert.deepEqual(found, expected,
                    `${name}: measure 1, beat by beat (tokens ${expectedBeats.map((b) => b.token).join(' ')})`);
            });

            test('measure 1 uses alphaTab string numbers 7 - s for Guitar Pro string s', () => {
                // The same notes in alphaTab's own terms, to document the
                // conversion and catch it going wrong.
                const beats = staff().bars[0].voices[0].beats;
                expectedBeats.forEach((expected, index) => {
                    const found = beats[index]?.notes.map((n) => [n.string, n.fret])
                        .sort((a, b) => b[0] - a[0]);
                    const wanted = expectedChord(expected.fret, strings)
                        .map((n) => [alphaTabString(n.gpString), n.fret]);
                    assert.deepEqual(found, wanted,
                        `${name}: measure 1 beat ${index + 1} (${expected.token}) as [alphaTab string, fret]`);
                });
            });

            test('measures 2 and 3: one empty beat each, a whole then an eighth', () => {
                const tunings = staff().stringTuning.tunings;
                const found = staff().bars.slice(1).map((bar) =>
                    bar.voices.flatMap((voice) => voice.beats.map((beat) => beatSummary(beat, tunings))));
                assert.deepEqual(found, [['empty Whole: no notes'], ['empty Eighth: no notes']],
                    `${name}: measures 2 and 3`);
            });
        });
    }
}

// Declared last so that every table above is initialised first.
if (alphaTabProblem || samplesProblem) {
    test('the interop test can run', () => {
        assert.fail([alphaTabProblem, samplesProblem].filter(Boolean).join('\n'));
    });
} else {
    defineTests();
}
