// Opens the MIDI files written by `interop_write_samples <folder> mid` with
// two independent readers, @tonejs/midi (which parses with the midi-file
// package) and midi-parser-js, and checks that both find the riff: every
// chord's three notes with their onsets, lengths and velocities (accents
// harder), at tempo 120 on the overdriven guitar, palm-muted chords on a
// track of the muted guitar on a channel of its own, rests as silence and
// the tracks as long as the riff; and, under a riff with a backing, every
// note of its bass and every stroke of its drums on tracks of their own. What each file should hold is worked out
// here from its riff line alone, with tables of our own (riff_line.mjs), not
// with the C++ code that wrote it.
//
// Run through CTest (`make test`), which writes the samples first and passes
// their folder in TOKS_INTEROP_SAMPLES.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { readRiffLine } from './riff_line.mjs';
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
const ticksPerSixteenth = ticksPerQuarter / 4;
const secondsPerQuarter = 0.5;  // tempo 120
// General MIDI, counted from 0, and the channels from 0.
const guitar = { program: 29, name: 'overdriven guitar', channel: 0 };
const mutedGuitar = { program: 28, name: 'electric guitar (muted)', channel: 1 };
const velocity = 100;
const accentVelocity = 127;
const bass = { program: 34, name: 'electric bass (pick)', channel: 2 };
const drumKit = { program: 0, name: 'standard kit', channel: 9 };

// The backing's drums, restated from what a drummer would play: one 4/4 bar
// in sixteenths for the cymbal, the snare and the kick ('X' strong, 'x'
// weak), whether the kick doubles the riff's accents, and the cymbal's key.
const drumFeels = {
    rock: { cymbal: 42, rows: ['X.x.X.x.X.x.X.x.', '....X.......X...', 'X.......X.......'], kickOnAccents: true },
    'half-time': { cymbal: 42, rows: ['X.x.X.x.X.x.X.x.', '........X.......', 'X.....x.........'], kickOnAccents: true },
    'd-beat': { cymbal: 51, rows: ['X.x.X.x.X.x.X.x.', '....X.......X...', 'X.....x.X.....x.'], kickOnAccents: false },
    skank: { cymbal: 42, rows: ['X.x.X.x.X.x.X.x.', '..X...X...X...X.', 'X...X...X...X...'], kickOnAccents: false },
    gallop: { cymbal: 51, rows: ['X...x...X...x...', '....X.......X...', 'X.xxX.xxX.xxX.xx'], kickOnAccents: true },
};
const snare = 38;
const kick = 36;
const crash = 49;
const strong = 115;
const weak = 90;
const drumNoteLength = ticksPerSixteenth / 2;

// The drums under a riff `end` sixteenths long: its feel's bar over and
// over from the riff's first sixteenth, a crash with the kick on that first
// one instead of the cymbal, and with the kick on every accented chord where
// the feel doubles them; a drum struck twice at once sounds once, the
// stronger.
function expectedDrums(riff, feel) {
    const strokes = new Map();
    const strike = (sixteenth, key, step) => {
        const v = step === 'X' ? strong : step === 'x' ? weak : step;
        if (typeof v !== 'number') {
            return;
        }
        const at = `${sixteenth}/${key}`;
        strokes.set(at, { key, onset: sixteenth * ticksPerSixteenth, length: drumNoteLength, velocity: Math.max(v, strokes.get(at)?.velocity ?? 0) });
    };
    const [cymbals, snares, kicks] = feel.rows;
    for (let sixteenth = 0; sixteenth < riff.sixteenths; ++sixteenth) {
        const step = sixteenth % 16;
        if (sixteenth > 0) {
            strike(sixteenth, feel.cymbal, cymbals[step]);
        }
        strike(sixteenth, snare, snares[step]);
        strike(sixteenth, kick, kicks[step]);
    }
    strike(0, crash, strong);
    strike(0, kick, strong);
    if (feel.kickOnAccents) {
        riff.beats.filter((b) => !b.rest && b.accent).forEach((b) => strike(b.onset, kick, strong));
    }
    return [...strokes.values()].sort(byOnsetThenKey);
}

// The bass under a riff: each chord's root an octave down, as long as the
// chord, under a palm-muted chord half as long and a sixteenth at most;
// accents harder (120), palm mutes softer (95).
function expectedBass(riff) {
    return riff.beats.filter((b) => !b.rest).map((b) => ({
        key: b.keys[0] - 12,
        onset: b.onset * ticksPerSixteenth,
        length: b.palmMute ? Math.min(ticksPerSixteenth, b.sixteenths * ticksPerSixteenth / 2) : b.sixteenths * ticksPerSixteenth,
        velocity: b.accent ? 120 : b.palmMute ? 95 : velocity,
    }));
}

// The notes of a riff line, each chord's root, fifth and octave, ordered by
// onset then key, on the guitar or (palm-muted) the muted guitar; and where
// the riff ends, rests included.
function expectedRiff(riffLine, strings) {
    const riff = readRiffLine(riffLine, strings);
    const notes = { guitar: [], muted: [] };
    for (const beat of riff.beats.filter((b) => !b.rest)) {
        for (const key of beat.keys) {
            (beat.palmMute ? notes.muted : notes.guitar).push({
                key, onset: beat.onset * ticksPerSixteenth, length: beat.sixteenths * ticksPerSixteenth,
                velocity: beat.accent ? accentVelocity : velocity,
            });
        }
    }
    return { name: riff.name, notes, end: riff.sixteenths * ticksPerSixteenth };
}

const byOnsetThenKey = (a, b) => a.onset - b.onset || a.key - b.key;

const asText = (notes) => notes.map((n) => `${n.key}@${n.onset}+${n.length} v${n.velocity}`).join(' ');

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
            sounding.set(key, { tick: event.tick, velocity: event.data[1] });
        } else if (isOff) {
            assert.ok(sounding.has(key), `${name}: key ${key} released at ${event.tick} but never struck`);
            const struck = sounding.get(key);
            notes.push({ key, onset: struck.tick, length: event.tick - struck.tick, velocity: struck.velocity });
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
        const wanted = expectedRiff(sample.riff, sample.strings);
        const riffName = wanted.name;
        // The chord tracks: the guitar, and the muted guitar when a chord is
        // palm-muted.
        const chordTracks = [{ ...guitar, trackName: riffName, notes: wanted.notes.guitar }];
        if (wanted.notes.muted.length > 0) {
            chordTracks.push({ ...mutedGuitar, trackName: `${riffName} PM`, notes: wanted.notes.muted });
        }
        const lastRelease = Math.max(0, ...[...wanted.notes.guitar, ...wanted.notes.muted].map((n) => n.onset + n.length));
        const trackEnd = Math.max(wanted.end, lastRelease);
        // The band after the guitar, ending with it, or with its last stroke.
        const riff = readRiffLine(sample.riff, sample.strings);
        if (sample.bass) {
            chordTracks.push({ ...bass, trackName: `${riffName} Bass`, notes: expectedBass(riff), end: trackEnd });
        }
        if (sample.drums) {
            assert.ok(drumFeels[sample.drums], `${name}: no such drum feel ${sample.drums}`);
            const notes = expectedDrums(riff, drumFeels[sample.drums]);
            const lastStroke = Math.max(0, ...notes.map((n) => n.onset + n.length));
            chordTracks.push({ ...drumKit, trackName: `${riffName} Drums`, notes, end: Math.max(trackEnd, lastStroke) });
        }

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

            test(`${chordTracks.length} note track(s): the guitar on channel 1, palm mutes on the muted guitar on channel 2, the bass on 3, the drums on 10`, () => {
                // The reader drops the tempo track of a format 1 file, as it
                // holds no notes, and keeps the others.
                const { tracks } = read();
                assert.deepEqual(tracks.map((t) => ({ name: t.name, program: t.instrument.number, instrument: t.instrument.name, channel: t.channel })),
                    chordTracks.map((t) => ({ name: t.trackName, program: t.program, instrument: t.name, channel: t.channel })),
                    `${name}: tracks`);
            });

            test('every note of the riff line, at its onset for its length and velocity, in ticks and in seconds', () => {
                read().tracks.forEach((track, index) => {
                    const found = track.notes.map((n) => ({
                        key: n.midi, onset: n.ticks, length: n.durationTicks, velocity: Math.round(n.velocity * 127),
                    })).sort(byOnsetThenKey);
                    assert.equal(asText(found), asText(chordTracks[index].notes), `${name}: ${track.name}: notes as key@onset+length`);
                    for (const note of track.notes) {
                        const where = `${name}: key ${note.midi} at tick ${note.ticks}`;
                        // Seconds come from the tempo map: a lost tempo would play
                        // at the reader's default speed.
                        assert.equal(note.time, note.ticks / ticksPerQuarter * secondsPerQuarter, `${where}: time`);
                        assert.equal(note.duration, note.durationTicks / ticksPerQuarter * secondsPerQuarter,
                            `${where}: duration`);
                    }
                });
            });
        });

        describe(`${name}, read by midi-parser-js`, () => {
            let midi;
            const read = () => (midi ??= parser.module.parse(bytes));

            test(`format 1, ${chordTracks.length + 1} tracks, 480 ticks per quarter`, () => {
                const parsed = read();
                assert.ok(parsed, `${name}: midi-parser-js cannot read the file`);
                assert.equal(parsed.formatType, 1, `${name}: format`);
                assert.equal(parsed.tracks, chordTracks.length + 1, `${name}: track count in the header`);
                assert.equal(parsed.track.length, chordTracks.length + 1, `${name}: track chunks`);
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

            chordTracks.forEach((wantedTrack, index) => {
                const what = `${wantedTrack.name} track`;
                test(`${what}: name, then program ${wantedTrack.program} on its channel before any note, end at the riff's end`, () => {
                    const events = withTicks(read().track[index + 1]);
                    const { tick, type, metaType, data } = events[0];
                    assert.deepEqual({ tick, type, metaType, data },
                        { tick: 0, type: META, metaType: TRACK_NAME, data: wantedTrack.trackName }, `${name}: first event`);
                    const programs = events.filter((e) => e.type === PROGRAM_CHANGE);
                    assert.deepEqual(programs.map((e) => ({ tick: e.tick, channel: e.channel, program: e.data })),
                        [{ tick: 0, channel: wantedTrack.channel, program: wantedTrack.program }], `${name}: program changes`);
                    const firstNote = events.findIndex((e) => e.type === NOTE_ON);
                    assert.ok(events.indexOf(programs[0]) < firstNote, `${name}: program change after the first note`);
                    const channels = new Set(events.filter((e) => e.type !== META).map((e) => e.channel));
                    assert.deepEqual([...channels], [wantedTrack.channel], `${name}: channels used`);
                    const last = events.at(-1);
                    assert.equal(last.metaType, END_OF_TRACK, `${name}: last event`);
                    assert.equal(last.tick, wantedTrack.end ?? trackEnd, `${name}: end of track tick`);
                });

                test(`${what}: every note of the riff line, at its onset for its length and velocity`, () => {
                    const found = notesOfEvents(withTicks(read().track[index + 1]), name);
                    assert.equal(asText(found), asText(wantedTrack.notes), `${name}: notes as key@onset+length`);
                });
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
