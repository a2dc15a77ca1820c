// Opens the MIDI files written by `interop_write_samples <folder> mid` with
// two independent readers, @tonejs/midi (which parses with the midi-file
// package) and midi-parser-js, and checks that both find the riff: every
// chord's three notes with their onsets and lengths, at tempo 120 on the
// overdriven guitar. What each file should hold is worked out here from its
// riff line alone, with tables of our own, not with the C++ code that wrote
// it.
//
// Run through CTest (`make test`), which writes the samples first and passes
// their folder in TOKS_INTEROP_SAMPLES.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { loadManifest } from './samples.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pinned = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8')).devDependencies;

// ---------------------------------------------------------------------------
// The readers and the samples, or a failure that says what to do.

async function loadReader(name) {
    const installed = join(here, 'node_modules', ...name.split('/'), 'package.json');
    if (!existsSync(installed)) {
        return {
            problem: `${name} is not installed in ${join(here, 'node_modules')}. ` +
                'Run `make test`, which installs it (npm ci in tests/interop) before the tests.',
        };
    }
    const version = JSON.parse(readFileSync(installed, 'utf8')).version;
    if (version !== pinned[name]) {
        return {
            problem: `${name} ${version} is installed but package.json pins ${pinned[name]}. ` +
                'Run `make test` (or `npm ci` in tests/interop) to install the pinned one.',
        };
    }
    // Both are CommonJS modules; their exports arrive as the default export.
    return { module: (await import(name)).default };
}

const tone = await loadReader('@tonejs/midi');
const parser = await loadReader('midi-parser-js');
const { folder, files, problem: samplesProblem } = loadManifest();

// ---------------------------------------------------------------------------
// What a riff line says, read with tables independent of the C++ code.

const ticksPerQuarter = 480;
const secondsPerQuarter = 0.5;  // tempo 120
const overdrivenGuitar = 29;    // General MIDI, counted from 0
const velocity = 100;

// The fret of each note name on the low E string, whose open note is MIDI 40.
const fretOfNote = new Map(
    ['E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B', 'C', 'C#', 'D', 'D#'].map((name, fret) => [name, fret]));

// The duration texts between the parentheses, in quarter notes.
const quartersOfText = new Map([['1', 4], ['1/2', 2], ['1/4', 1], ['1/8', 0.5]]);

// Every token is followed by one blank; the name and its colon come first.
function riffOf(riffLine) {
    assert.ok(riffLine.endsWith(' '), `riff line ${JSON.stringify(riffLine)} must end with a blank`);
    const [name, ...tokens] = riffLine.split(' ').slice(0, -1);
    assert.ok(name.endsWith(':'), `riff line ${JSON.stringify(riffLine)} must start with its name`);
    return { name: name.slice(0, -1), tokens };
}

// The notes of a riff line, one power chord per token (root, fifth and
// octave), each chord starting where the one before ends, ordered by onset
// then key. A note name sounds that note, as low as the tuning's lowest
// string (MIDI keys of the open strings, lowest first) reaches it.
function expectedNotes(riffLine, strings = [40, 45, 50, 55, 59, 64]) {
    const notes = [];
    let onset = 0;
    for (const token of riffOf(riffLine).tokens) {
        const match = /^([A-G]#?)\(([0-9/]+)\)$/.exec(token);
        assert.ok(match && fretOfNote.has(match[1]) && quartersOfText.has(match[2]),
            `sample token ${JSON.stringify(token)} is not a note name followed by a duration`);
        const root = strings[0] + (((40 + fretOfNote.get(match[1]) - strings[0]) % 12) + 12) % 12;
        const length = quartersOfText.get(match[2]) * ticksPerQuarter;
        for (const key of [root, root + 7, root + 12]) {
            notes.push({ key, onset, length });
        }
        onset += length;
    }
    return notes;
}

const byOnsetThenKey = (a, b) => a.onset - b.onset || a.key - b.key;

const asText = (notes) => notes.map((n) => `${n.key}@${n.onset}+${n.length}`).join(' ');

// ---------------------------------------------------------------------------
// midi-parser-js gives the raw events of each track with their delta times;
// this pairs note-ons with the next note-off of the same key.

function withTicks(track) {
    let tick = 0;
    return track.event.map((event) => {
        tick += event.deltaTime;
        return { ...event, tick };
    });
}

const NOTE_OFF = 0x8;
const NOTE_ON = 0x9;
const PROGRAM_CHANGE = 0xC;
const META = 0xFF;
const TRACK_NAME = 0x03;
const END_OF_TRACK = 0x2F;
const SET_TEMPO = 0x51;
const TIME_SIGNATURE = 0x58;

function notesOfEvents(events, name) {
    const sounding = new Map();
    const notes = [];
    for (const event of events) {
        const isOn = event.type === NOTE_ON && event.data[1] > 0;
        const isOff = event.type === NOTE_OFF || (event.type === NOTE_ON && event.data[1] === 0);
        const key = event.data?.[0];
        if (isOn) {
            assert.ok(!sounding.has(key), `${name}: key ${key} struck again at ${event.tick} while sounding`);
            assert.equal(event.data[1], velocity, `${name}: velocity of key ${key} at ${event.tick}`);
            sounding.set(key, event.tick);
        } else if (isOff) {
            assert.ok(sounding.has(key), `${name}: key ${key} released at ${event.tick} but never struck`);
            notes.push({ key, onset: sounding.get(key), length: event.tick - sounding.get(key) });
            sounding.delete(key);
        }
    }
    assert.deepEqual([...sounding.keys()], [], `${name}: keys never released`);
    return notes.sort(byOnsetThenKey);
}

// ---------------------------------------------------------------------------

function defineTests() {
    describe('MIDI sample folder', () => {
        test('the manifest lists MIDI samples', () => {
            assert.ok(Array.isArray(files) && files.length > 0, `no sample in ${folder}/manifest.json`);
            for (const f of files) {
                assert.ok(f.path.endsWith('.mid'), `${f.path} is not a .mid file`);
            }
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
        const bytes = new Uint8Array(readFileSync(join(folder, sample.path)));
        const riffName = riffOf(sample.riff).name;
        const wanted = expectedNotes(sample.riff, sample.strings);

        describe(`${name}, read by @tonejs/midi`, () => {
            let midi;
            const read = () => (midi ??= new tone.module.Midi(bytes));

            test('480 ticks per quarter, tempo 120 from the start, 4/4, named after the riff', () => {
                const { header } = read();
                assert.equal(header.ppq, ticksPerQuarter, `${name}: ticks per quarter`);
                assert.deepEqual(header.tempos.map((t) => ({ ticks: t.ticks, bpm: t.bpm })),
                    [{ ticks: 0, bpm: 120 }], `${name}: tempo changes`);
                assert.deepEqual(header.timeSignatures.map((t) => ({ ticks: t.ticks, signature: t.timeSignature })),
                    [{ ticks: 0, signature: [4, 4] }], `${name}: time signatures`);
                assert.equal(header.name, riffName, `${name}: song name`);
            });

            test('one guitar track: the riff name, overdriven guitar on channel 1', () => {
                // The reader drops the tempo track of a format 1 file, as it
                // holds no notes, and keeps the guitar.
                const { tracks } = read();
                assert.equal(tracks.length, 1, `${name}: tracks with notes`);
                assert.equal(tracks[0].name, riffName, `${name}: track name`);
                assert.equal(tracks[0].instrument.number, overdrivenGuitar, `${name}: program`);
                assert.equal(tracks[0].instrument.name, 'overdriven guitar', `${name}: instrument`);
                assert.equal(tracks[0].channel, 0, `${name}: channel (0-based)`);
            });

            test('every note of the riff line, at its onset for its length, in ticks and in seconds', () => {
                const notes = read().tracks[0].notes;
                const found = notes.map((n) => ({ key: n.midi, onset: n.ticks, length: n.durationTicks }))
                    .sort(byOnsetThenKey);
                assert.equal(asText(found), asText(wanted), `${name}: notes as key@onset+length`);
                for (const note of notes) {
                    const where = `${name}: key ${note.midi} at tick ${note.ticks}`;
                    assert.equal(note.velocity, velocity / 127, `${where}: velocity`);
                    // Seconds come from the tempo map: a lost tempo would play
                    // at the reader's default speed.
                    assert.equal(note.time, note.ticks / ticksPerQuarter * secondsPerQuarter, `${where}: time`);
                    assert.equal(note.duration, note.durationTicks / ticksPerQuarter * secondsPerQuarter,
                        `${where}: duration`);
                }
            });
        });

        describe(`${name}, read by midi-parser-js`, () => {
            let midi;
            const read = () => (midi ??= parser.module.parse(bytes));

            test('format 1, two tracks, 480 ticks per quarter', () => {
                const parsed = read();
                assert.ok(parsed, `${name}: midi-parser-js cannot read the file`);
                assert.equal(parsed.formatType, 1, `${name}: format`);
                assert.equal(parsed.tracks, 2, `${name}: track count in the header`);
                assert.equal(parsed.track.length, 2, `${name}: track chunks`);
                assert.equal(parsed.timeDivision, ticksPerQuarter, `${name}: ticks per quarter`);
            });

            test('tempo track: the riff name, 500000 microseconds per quarter, 4/4, all at tick 0', () => {
                const events = withTicks(read().track[0]);
                const summary = events.map((e) => ({ tick: e.tick, type: e.type, metaType: e.metaType, data: e.data }));
                assert.deepEqual(summary, [
                    { tick: 0, type: META, metaType: TRACK_NAME, data: riffName },
                    { tick: 0, type: META, metaType: SET_TEMPO, data: 500000 },
                    { tick: 0, type: META, metaType: TIME_SIGNATURE, data: [4, 2, 24, 8] },
                    { tick: 0, type: META, metaType: END_OF_TRACK, data: undefined },
                ], `${name}: tempo track events`);
            });

            test('guitar track: name, then program 29 on channel 1 before any note, end after the last', () => {
                const events = withTicks(read().track[1]);
                const { tick, type, metaType, data } = events[0];
                assert.deepEqual({ tick, type, metaType, data }, { tick: 0, type: META, metaType: TRACK_NAME, data: riffName },
                    `${name}: first event`);
                const programs = events.filter((e) => e.type === PROGRAM_CHANGE);
                assert.deepEqual(programs.map((e) => ({ tick: e.tick, channel: e.channel, program: e.data })),
                    [{ tick: 0, channel: 0, program: overdrivenGuitar }], `${name}: program changes`);
                const firstNote = events.findIndex((e) => e.type === NOTE_ON);
                assert.ok(events.indexOf(programs[0]) < firstNote, `${name}: program change after the first note`);
                const channels = new Set(events.filter((e) => e.type !== META).map((e) => e.channel));
                assert.deepEqual([...channels], [0], `${name}: channels used`);
                const last = events.at(-1);
                assert.equal(last.metaType, END_OF_TRACK, `${name}: last event`);
                const lastRelease = Math.max(...wanted.map((n) => n.onset + n.length));
                assert.equal(last.tick, lastRelease, `${name}: end of track tick`);
            });

            test('every note of the riff line, at its onset for its length', () => {
                const found = notesOfEvents(withTicks(read().track[1]), name);
                assert.equal(asText(found), asText(wanted), `${name}: notes as key@onset+length`);
            });
        });
    }
}

// Declared last so that every table above is initialised first.
const problems = [tone.problem, parser.problem, samplesProblem].filter(Boolean);
if (problems.length > 0) {
    test('the MIDI interop test can run', () => {
        assert.fail(problems.join('\n'));
    });
} else {
    defineTests();
}
