// Imports the MusicXML scores written by interop_write_samples into MuseScore 3
// (`mscore3 -o score.mscx sample.musicxml`, headless) and reads what it made
// of them from its own file: a guitar part with a treble 8vb staff and a
// six-line tablature staff in the sample's tuning, 4/4 bars without a key
// signature, and every chord with its exact length (tied notes joined), the
// last one no longer than the riff says.
//
// MuseScore 3 (3.2 in Debian 12) does not read a note's string and fret from
// MusicXML: it places every note on a tab staff itself, at its lowest fret.
// The frets are checked by the alphaTab and musicxml-io tests; here the tab
// staff, its tuning and its pitches are, and what MuseScore plays of the
// score (`mscore3 -o score.mid`, the same rendering its playback uses):
// every chord once, though both staves hold it. Of a riff in bars, every
// rest, value, dot, tie and accent on both staves, and the palm mutes as the
// "P.M." lines MuseScore makes of the score's marks over the tab staff.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';

import toneMidi from '@tonejs/midi';

import { expectedRiff, palmMutePassages, scoreValues, sixteenthsPerBar } from './musicxml_expected.mjs';
import { checkBars } from './riff_line.mjs';
import { loadManifest } from './samples.mjs';

const { folder, files, problem } = loadManifest();

// MuseScore keeps settings and a runtime folder: give it its own.
const scratch = mkdtempSync(join(tmpdir(), 'toks-musescore-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const runtime = join(scratch, 'runtime');
mkdirSync(runtime);
chmodSync(runtime, 0o700);

function importIntoMuseScore(path, name, extension = 'mscx') {
    const out = join(scratch, `${name}.${extension}`);
    execFileSync(process.env.MSCORE ?? 'mscore3', ['-o', out, path], {
        env: {
            ...process.env,
            HOME: scratch,
            XDG_CONFIG_HOME: join(scratch, 'config'),
            XDG_DATA_HOME: join(scratch, 'data'),
            XDG_RUNTIME_DIR: runtime,
            QT_QPA_PLATFORM: 'offscreen',
        },
        stdio: 'pipe',
        timeout: 120000,
    });
    return readFileSync(out, extension === 'mid' ? null : 'utf8');
}

// The notes MuseScore plays, as "key at tick" of each note struck, in order,
// the ticks counted 480 to a quarter.
function notesPlayed(midi) {
    const parsed = new toneMidi.Midi(midi);
    return parsed.tracks.flatMap((track) => track.notes)
        .map((note) => ({ key: note.midi, tick: (note.ticks * 480) / parsed.header.ppq }))
        .sort((a, b) => a.tick - b.tick || a.key - b.key)
        .map((n) => `${n.key} at ${n.tick}`);
}

// MuseScore's file is machine-written and regular; a staff's music is the
// second <Staff id="N"> block (the first describes the staff in its part).
function staffMusic(mscx, id) {
    const blocks = mscx.split(`<Staff id="${id}">`);
    assert.ok(blocks.length >= 3, `no music for staff ${id}`);
    return blocks[2].split('</Staff>')[0];
}

const sixteenthsOfType = { whole: 16, half: 8, quarter: 4, eighth: 2, '16th': 1, measure: 16 };

// The chords of a staff's music with their lengths, tied chords joined, and
// the length of every bar.
function chordsOf(music) {
    const chords = [];
    const bars = [];
    for (const measure of music.split('<Measure>').slice(1)) {
        let barSixteenths = 0;
        for (const [, kind, body] of measure.matchAll(/<(Chord|Rest)>([\s\S]*?)<\/\1>/g)) {
            const type = /<durationType>([^<]+)<\/durationType>/.exec(body)[1];
            const dots = Number(/<dots>(\d)<\/dots>/.exec(body)?.[1] ?? 0);
            const sixteenths = sixteenthsOfType[type] * (dots === 1 ? 1.5 : 1);
            barSixteenths += sixteenths;
            if (kind === 'Rest') {
                continue;
            }
            const notes = body.split('<Note>').slice(1);
            const keys = notes.map((n) => Number(/<pitch>(\d+)<\/pitch>/.exec(n)[1])).sort((a, b) => a - b);
            // A note a tie comes into names where it came from.
            const tiedFromBefore = notes.every((n) => /<Spanner type="Tie">\s*<prev>/.test(n));
            const last = chords[chords.length - 1];
            if (tiedFromBefore && last) {
                assert.deepEqual(keys, last.keys, 'a tie joins a chord to the same chord');
                last.sixteenths += sixteenths;
            } else {
                chords.push({ keys, sixteenths });
            }
        }
        bars.push(barSixteenths);
    }
    return { chords: chords.map((c) => `${c.keys.join('/')} for ${c.sixteenths}`), bars };
}

// A staff's music as plain bars (riff_line.mjs), and the sixteenths the
// "P.M." lines on it span, [from, to). A line's start names where it ends,
// counted from its start in bars and a fraction of a whole note.
function barsOf(music) {
    const bars = [];
    const passages = [];
    let barStart = 0;
    for (const measure of music.split('<Measure>').slice(1)) {
        let at = barStart;
        const beats = [];
        const items = /<(Chord|Rest)>([\s\S]*?)<\/\1>|<Spanner type="TextLine">([\s\S]*?)<\/Spanner>/g;
        for (const [, kind, body, line] of measure.matchAll(items)) {
            if (line !== undefined) {
                if (/<TextLine>/.test(line)) {
                    assert.equal(/<beginText>([^<]*)<\/beginText>/.exec(line)?.[1], 'P.M.', 'a line\'s text');
                    const measures = Number(/<measures>(-?\d+)<\/measures>/.exec(line)?.[1] ?? 0);
                    const [n, d] = (/<fractions>(-?\d+)\/(\d+)<\/fractions>/.exec(line)?.slice(1) ?? [0, 1]).map(Number);
                    passages.push([at, at + measures * sixteenthsPerBar + (16 * n) / d]);
                }
                continue;
            }
            const type = /<durationType>([^<]+)<\/durationType>/.exec(body)[1];
            const dots = Number(/<dots>(\d)<\/dots>/.exec(body)?.[1] ?? 0);
            const sixteenths = sixteenthsOfType[type] * (dots === 1 ? 1.5 : 1);
            const notes = kind === 'Rest' ? [] : body.split('<Note>').slice(1);
            beats.push({
                rest: kind === 'Rest',
                value: type === 'measure' ? 'whole' : type,
                dots,
                keys: notes.map((n) => Number(/<pitch>(\d+)<\/pitch>/.exec(n)[1])).sort((a, b) => a - b),
                tied: notes.length > 0 && notes.every((n) => /<Spanner type="Tie">\s*<prev>/.test(n)),
                accent: /<subtype>articAccent(Above|Below)?<\/subtype>/.test(body),
                onset: at,
            });
            at += sixteenths;
        }
        bars.push({ signature: '4/4', beats });
        barStart += sixteenthsPerBar;
    }
    return { bars, passages };
}

function defineTests() {
    for (const sample of files) {
        const name = `${sample.path} from "${sample.riff}" in ${sample.tuning}`;
        const riff = expectedRiff(sample);
        describe(name, () => {
            let mscx;
            const imported = () => (mscx ??= importIntoMuseScore(join(folder, sample.path),
                sample.path.replace(/[^A-Za-z0-9]/g, '_')));

            test('becomes one part: treble 8vb staff and a tab staff in the tuning', () => {
                const text = imported();
                assert.equal((text.match(/<Part>/g) ?? []).length, 1, 'parts');
                assert.match(text, /<metaTag name="workTitle">([^<]*)<\/metaTag>/);
                assert.equal(/<metaTag name="workTitle">([^<]*)</.exec(text)[1], riff.name);
                assert.match(text, /<Staff id="1">\s*<StaffType group="pitched">/);
                assert.match(text, /<Staff id="2">\s*<StaffType group="tablature">/);
                const strings = /<StringData>([\s\S]*?)<\/StringData>/.exec(text)[1];
                assert.deepEqual([...strings.matchAll(/<string>(\d+)<\/string>/g)].map((m) => Number(m[1])),
                    sample.strings, 'tab strings, lowest first');
                assert.match(staffMusic(text, 1), /<concertClefType>G8vb<\/concertClefType>/);
                assert.match(staffMusic(text, 2), /<concertClefType>TAB<\/concertClefType>/);
                assert.match(text, /<program value="29"\/>/, 'General MIDI overdriven guitar');
            });

            test('no key signature guessed, 4/4 throughout', () => {
                const text = imported();
                for (const [, body] of text.matchAll(/<KeySig>([\s\S]*?)<\/KeySig>/g)) {
                    assert.match(body, /<accidental>0<\/accidental>/, 'key signature');
                }
                const signatures = [...text.matchAll(/<sigN>(\d+)<\/sigN>\s*<sigD>(\d+)<\/sigD>/g)]
                    .map((m) => `${m[1]}/${m[2]}`);
                assert.ok(signatures.length > 0 && signatures.every((s) => s === '4/4'), signatures.join());
            });

            test('plays every chord once, at its start, tied notes not struck again', () => {
                const midi = importIntoMuseScore(join(folder, sample.path),
                    sample.path.replace(/[^A-Za-z0-9]/g, '_'), 'mid');
                // 480 ticks to a quarter, 120 to a sixteenth.
                const expected = riff.chords.flatMap((c) => c.keys.map((key) => ({ key, tick: c.start * 120 })))
                    .sort((a, b) => a.tick - b.tick || a.key - b.key).map((n) => `${n.key} at ${n.tick}`);
                assert.deepEqual(notesPlayed(midi), expected);
            });

            test('every rest, value, tie and accent on both staves, the palm mutes as P.M. lines', () => {
                const text = imported();
                const { passages } = barsOf(staffMusic(text, 2));
                assert.deepEqual(passages, palmMutePassages(riff.riff), 'P.M. lines');
                for (const staff of [1, 2]) {
                    const { bars } = barsOf(staffMusic(text, staff));
                    for (const beat of bars.flatMap((bar) => bar.beats)) {
                        beat.palmMute = !beat.rest && passages.some(([from, to]) => beat.onset >= from && beat.onset < to);
                    }
                    checkBars(riff.riff, bars, `staff ${staff}`,
                        { writtenValues: (start, length) => scoreValues(start, length, riff.riff.inBars) });
                }
            });

            test('every chord at its exact length, tied over bar lines, on both staves', () => {
                const text = imported();
                const expected = riff.chords.map((c) => `${c.keys.join('/')} for ${c.sixteenths}`);
                for (const staff of [1, 2]) {
                    const { chords, bars } = chordsOf(staffMusic(text, staff));
                    assert.deepEqual(chords, expected, `staff ${staff}`);
                    assert.deepEqual(bars, Array(riff.bars).fill(sixteenthsPerBar), `staff ${staff}: bars`);
                }
            });
        });
    }
}

if (problem) {
    test('the MuseScore interop test can run', () => assert.fail(problem));
} else {
    defineTests();
}
