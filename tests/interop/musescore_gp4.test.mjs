// Imports the song files written by interop_write_samples into MuseScore 3
// (`mscore3 -o song.mscx sample.gp4`, headless, its Guitar Pro importer) and
// reads what it made of them from its own file: a classic line's chords at
// the start of its 32/4 measure; a line of the rhythm vocabulary in bars of
// 4/4 with its rests, note values, ties, accents (articulations) and palm
// mutes (a "PalmMute" line over the chords), on the notation staff and the
// tab staff alike, checked against the riff line read with tables of our
// own.
//
// Run through CTest (`make test`), which writes the samples first and passes
// their folder in TOKS_INTEROP_SAMPLES and MuseScore in MSCORE.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';

import { checkBars, readRiffLine, valueOfSixteenths } from './riff_line.mjs';
import { loadManifest } from './samples.mjs';

const { folder, files, problem } = loadManifest();

// MuseScore keeps settings and a runtime folder: give it its own.
const scratch = mkdtempSync(join(tmpdir(), 'toks-musescore-gp4-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const runtime = join(scratch, 'runtime');
mkdirSync(runtime);
chmodSync(runtime, 0o700);

function importIntoMuseScore(path, name) {
    const out = join(scratch, `${name}.mscx`);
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
    return readFileSync(out, 'utf8');
}

// MuseScore's file is machine-written and regular. The score has the
// notation staff; the part score it makes of the track within it has that
// staff again, linked, and the tab staff. A staff's music is the second
// <Staff id="N"> block (the first describes the staff in its part): the
// score's notation staff, and the part score's tab staff.
function staffMusic(mscx, id) {
    const blocks = mscx.split(`<Staff id="${id}">`);
    assert.ok(blocks.length >= 3, `no music for staff ${id}`);
    return blocks[2].split('</Staff>')[0];
}

function allOrNone(notes, has, what, where) {
    const count = notes.filter(has).length;
    assert.ok(count === 0 || count === notes.length, `${where}: ${what} on ${count} of ${notes.length} notes`);
    return count > 0;
}

// A staff's music as plain bars. A palm mute is a line that starts (a
// "PalmMute" spanner with its <next>) before the first muted chord and ends
// (with its <prev>) after the last: every chord struck inside it is muted.
function barsOf(music, where) {
    const bars = [];
    let muted = false;
    for (const measure of music.split('<Measure>').slice(1)) {
        const signature = /<sigN>(\d+)<\/sigN>\s*<sigD>(\d+)<\/sigD>/.exec(measure);
        const beats = [];
        const elements = /<(Chord|Rest)>([\s\S]*?)<\/\1>|<Spanner type="PalmMute">([\s\S]*?)<\/Spanner>/g;
        for (const [, kind, body, palmMute] of measure.matchAll(elements)) {
            if (palmMute !== undefined) {
                muted = /<next>/.test(palmMute);
                continue;
            }
            const type = /<durationType>([^<]+)<\/durationType>/.exec(body)[1];
            const dots = Number(/<dots>(\d)<\/dots>/.exec(body)?.[1] ?? 0);
            const notes = body.split('<Note>').slice(1);
            const articulations = [...body.matchAll(/<Articulation>\s*<subtype>([^<]+)<\/subtype>/g)].map((m) => m[1]);
            assert.ok(articulations.every((a) => /^articAccent(Above|Below)$/.test(a)),
                `${where}: articulations ${articulations.join(', ')}`);
            beats.push({
                rest: kind === 'Rest',
                value: type === 'measure' ? 'whole' : type,
                dots,
                keys: notes.map((n) => Number(/<pitch>(\d+)<\/pitch>/.exec(n)[1])).sort((a, b) => a - b),
                frets: notes.map((n) => `${Number(/<string>(\d+)<\/string>/.exec(n)[1]) + 1}:${/<fret>(\d+)<\/fret>/.exec(n)[1]}`).sort(),
                // A note a tie comes into names where it came from.
                tied: kind === 'Chord' && allOrNone(notes, (n) => /<Spanner type="Tie">\s*<prev>/.test(n), 'a tie', where),
                accent: articulations.length > 0,
                palmMute: kind === 'Chord' && muted,
            });
        }
        bars.push({ signature: signature ? `${signature[1]}/${signature[2]}` : bars.at(-1)?.signature, beats });
    }
    return bars;
}

// The tab staff shows no time signature: it keeps the notation staff's.
function tabBarsOf(mscx, where) {
    const notation = barsOf(staffMusic(mscx, 1), where);
    return barsOf(staffMusic(mscx, 2), where).map((bar, index) => ({
        ...bar, signature: bar.signature ?? notation[index]?.signature,
    }));
}

function chordFrets(fret, strings) {
    const up = strings[1] - strings[0] === 7 ? 0 : 2;
    return [`4:${fret + up}`, `5:${fret + up}`, `6:${fret}`];
}

function defineTests() {
    for (const sample of files) {
        const name = `${sample.path} from "${sample.riff}" in ${sample.tuning}`;
        const riff = readRiffLine(sample.riff, sample.strings);
        describe(name, () => {
            let mscx;
            const imported = () => (mscx ??= importIntoMuseScore(join(folder, sample.path),
                sample.path.replace(/[^A-Za-z0-9]/g, '_')));

            test('becomes one guitar part, its part score a notation and a tab staff in the tuning', () => {
                // The score, then the part score MuseScore makes of the track.
                const [, score, part] = imported().split('<Score>');
                assert.equal((score.match(/<Part>/g) ?? []).length, 1, 'parts of the score');
                assert.equal((part.match(/<Part>/g) ?? []).length, 1, 'parts of the part score');
                assert.match(part, /<Staff id="1">\s*(<linkedTo>1<\/linkedTo>\s*)?<StaffType group="pitched">/);
                assert.match(part, /<Staff id="2">\s*(<linkedTo>\d+<\/linkedTo>\s*)?<StaffType group="tablature">/);
                const text = imported();
                const strings = /<StringData>([\s\S]*?)<\/StringData>/.exec(text)[1];
                assert.deepEqual([...strings.matchAll(/<string>(\d+)<\/string>/g)].map((m) => Number(m[1])),
                    sample.strings, 'tab strings, lowest first');
                assert.match(text, /<program value="29"\/>/, 'General MIDI overdriven guitar');
            });

            if (!riff.inBars) {
                test('three measures, the first in 32/4 starting with a chord per token', () => {
                    const bars = barsOf(staffMusic(imported(), 1), name);
                    assert.deepEqual(bars.map((b) => b.signature), ['32/4', '32/4', '32/4'], 'measures');
                    const found = bars[0].beats.slice(0, riff.beats.length).map((b) => `${b.value} ${b.keys.join('/')}`);
                    assert.deepEqual(found, riff.beats.map((b) => `${valueOfSixteenths.get(b.sixteenths).value} ${b.keys.join('/')}`));
                    assert.ok(bars[0].beats.slice(riff.beats.length).every((b) => b.rest), 'then rests');
                });
                return;
            }

            test('bars of 4/4 on both staves: every chord, tie, rest, value, accent and palm mute', () => {
                checkBars(riff, barsOf(staffMusic(imported(), 1), name), `${name}, notation staff`);
                checkBars(riff, tabBarsOf(imported(), name), `${name}, tab staff`);
            });

            test('every struck chord on strings 6, 5 and 4 at the tuning\'s frets', () => {
                const struck = tabBarsOf(imported(), name).flatMap((b) => b.beats)
                    .filter((b) => !b.rest && !b.tied);
                assert.deepEqual(struck.map((b) => b.frets),
                    riff.beats.filter((b) => !b.rest).map((b) => chordFrets(b.fret, sample.strings)));
            });
        });
    }
}

if (problem) {
    test('the MuseScore Guitar Pro interop test can run', () => assert.fail(problem));
} else {
    defineTests();
}
