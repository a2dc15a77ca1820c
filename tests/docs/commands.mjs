// Every command line the README, the user guide and the manual pages show,
// exactly as they write it, with what it promises. docs.test.mjs finds the
// command lines in the documents (documented_commands.mjs) and fails on one
// missing here, and on a row here that no document shows any more.
//
// A new command in a document is a new row here:
//   command   the line as the document writes it, comment included
//   status    its exit status (default 0)
//   stdout    a check of its standard output: one of the helpers below
//   stderr    a check of its standard error (default: nothing but the
//             "toks-cli: seed S" lines)
//   files     the files it writes (new or replaced), paths from the folder
//             it runs in, in any order (default: none); song files, MIDI
//             files, scores and WAV files are checked to be what they say
//   check     any further check: a function given the command's result
//             and `run`, which runs another command line the same way
//   before    a command line run first in the same folder, to make what the
//             command needs (its files are not counted as written)
// The folder a command runs in is also its home (HOME).
// The lines of one code block run one after another in the same empty
// folder, with `build` leading to the build folder, `scripts`, `bench`,
// `packaging` and `tests` to the sources' own, and the build's toks-cli
// first on the PATH (as `toks-cli` after installing); every other command
// runs alone in a folder of its own.
//
// Three other kinds of row:
//   runAs     a form with words to fill in (`toks-cli COMMAND --help`): the
//             command lines that are run in its place, with the row's checks
//   mention   a command named in a sentence, not a line to run
//             (`toks-cli export --tempo`): its subcommand's --help must list
//             every option it names
//   notRun    why this test does not run it, and what does
import assert from 'node:assert/strict';

// Riff lines: `count` of them, named Riff`first`..., with `notes` chords each
// (any number when not given), every root among `roots` when given.
export function riffLines({ count, notes, roots, first = 1 }) {
    return (stdout) => {
        const lines = stdout.split('\n');
        assert.equal(lines.pop(), '', 'the output ends with a line break');
        assert.equal(lines.length, count, `${count} riff lines`);
        lines.forEach((line, i) => checkRiffLine(line, { name: `Riff${first + i}`, notes, roots }));
    };
}

export function checkRiffLine(line, { name, notes, roots }) {
    const match = line.match(/^(Riff\d+): ((?:[A-G]#?\([^)]+\) )+)$/);
    assert.ok(match, `a riff line: ${JSON.stringify(line)}`);
    if (name !== undefined) {
        assert.equal(match[1], name);
    }
    const chords = match[2].trim().split(' ');
    if (notes !== undefined) {
        assert.equal(chords.length, notes, `${notes} chords in ${line}`);
    }
    if (roots !== undefined) {
        for (const chord of chords) {
            const root = chord.slice(0, chord.indexOf('('));
            assert.ok(roots.includes(root), `${root} is one of ${roots.join(' ')} in ${line}`);
        }
    }
}

// Riff lines of a style counted in bars: `count` of them, each `bars` whole
// 4/4 bars of the rhythm vocabulary with a bar line between bars, every
// root among `roots` when given.
export function styleLines({ count, bars, roots }) {
    const length = { '1': 16, '1/2': 8, '1/4': 4, '1/8': 2, '1/16': 1 };
    return (stdout) => {
        const lines = stdout.split('\n');
        assert.equal(lines.pop(), '', 'the output ends with a line break');
        assert.equal(lines.length, count, `${count} riff lines`);
        lines.forEach((line, i) => {
            const match = line.match(/^(Riff\d+): (.+ )$/);
            assert.ok(match, `a riff line: ${JSON.stringify(line)}`);
            assert.equal(match[1], `Riff${i + 1}`);
            let sixteenths = 0;
            for (const token of match[2].trim().split(' ')) {
                if (token === '|') {
                    assert.equal(sixteenths % 16, 0, `a bar line where a bar ends in ${line}`);
                    continue;
                }
                const parts = token.match(/^(>?)([A-G]#?|R)\((1|1\/2|1\/4|1\/8|1\/16)(\.?)\)(PM)?(?:x(\d+))?$/);
                assert.ok(parts, `a token of the vocabulary: ${token} in ${line}`);
                if (roots !== undefined && parts[2] !== 'R') {
                    assert.ok(roots.includes(parts[2]), `${parts[2]} is one of ${roots.join(' ')}`);
                }
                sixteenths += length[parts[3]] * (parts[4] ? 1.5 : 1) * Number(parts[6] ?? 1);
            }
            assert.equal(sixteenths, bars * 16, `${bars} whole bars in ${line}`);
        });
    };
}
const eMinor = ['E', 'F#', 'G', 'A', 'B', 'C', 'D'];

// The paths written, one a line, as an export lists them.
export function paths(...written) {
    return (stdout) => assert.equal(stdout, written.map((path) => `${path}\n`).join(''));
}

// A MIDI file with the band's tracks beside the guitar's: named after the
// riff with " Bass" and " Drums".
function hasBand(bytes, file) {
    const text = bytes.toString('latin1');
    assert.ok(text.startsWith('MThd'), `${file} is a MIDI file`);
    assert.ok(text.includes(' Bass') && text.includes(' Drums'), `${file} has the band's tracks`);
}

export function empty(output) {
    assert.equal(output, '');
}

// Each text is in the output, however its words are spaced there (man
// justifies its lines).
export function contains(...texts) {
    return (output) => {
        const spaced = output.replace(/[ \t]+/g, ' ');
        for (const text of texts) {
            assert.ok(spaced.includes(text), `the output has ${JSON.stringify(text)}`);
        }
    };
}

// take(Riff1).gp4, take(Riff2).gp4, ...
export function riffFiles(prefix, extension, count) {
    return Array.from({ length: count }, (_, i) => `${prefix}(Riff${i + 1}).${extension}`);
}

// A song file's track holds its tuning: the strings' MIDI notes from the
// highest, as 32-bit little-endian numbers.
function hasTuning(bytes, notes) {
    const pattern = Buffer.alloc(notes.length * 4);
    notes.forEach((note, i) => pattern.writeInt32LE(note, i * 4));
    return bytes.includes(pattern);
}
const dropD = [64, 59, 55, 50, 45, 38];

// The library file a command in a fresh folder (its home) writes.
const libraryFile = '.local/share/TOKS/library.sqlite3';

// What library add prints: the id and line of each riff, apart by a tab.
function keptLines(...ids) {
    return (stdout) => {
        const lines = stdout.split('\n');
        assert.equal(lines.pop(), '', 'the output ends with a line break');
        assert.deepEqual(lines.map((line) => line.split('\t')[0]), ids.map(String), 'the ids');
        lines.forEach((line) => checkRiffLine(`${line.split('\t')[1]} `, {}));
    };
}

// What library list prints: a riff a line, its id, line, tuning, style,
// when kept, best tempo, practice time, tags and note apart by tabs.
function keptRiffs(count, tags) {
    return (stdout) => {
        const rows = stdout.split('\n');
        assert.equal(rows.pop(), '', 'the output ends with a line break');
        assert.equal(rows.length, count, `${count} kept riffs`);
        rows.forEach((row, i) => {
            const fields = row.split('\t');
            assert.equal(fields.length, 9, `nine fields: ${row}`);
            assert.equal(fields[0], String(i + 1));
            checkRiffLine(`${fields[1]} `, {});
            assert.match(fields[4], /^\d{4}-\d\d-\d\d \d\d:\d\d$/, 'when kept');
            assert.equal(fields[5], '-', 'not practised yet');
            assert.equal(fields[6], '0:00:00');
            assert.equal(fields[7], tags);
        });
    };
}

const songFiles = riffFiles('take', 'gp4', 5);
const notRunBuild = 'the build itself: bench/fresh-clone-make-run runs it as written on a fresh clone';

export const commands = [
    // Building, installing: not run by a test of the build, which they make.
    { command: 'make run     # installs what is missing, builds, starts TOKS', notRun: notRunBuild },
    { command: 'make run', notRun: notRunBuild },
    { command: 'make test    # installs what is missing, builds, runs every test',
      notRun: 'runs this test, among all the others' },
    { command: 'make test', notRun: 'runs this test, among all the others' },
    { command: 'make package                          # builds build/toks_<version>_amd64.deb',
      notRun: '.ci/run runs it, then packaging/check-deb checks the package it builds' },
    { command: 'make package',
      notRun: '.ci/run runs it, then packaging/check-deb checks the package it builds' },
    { command: 'sudo apt install ./build/toks_*.deb   # toks, toks-cli, menu entry, man pages',
      notRun: 'installs on the machine: packaging/check-deb installs the package with apt-get ' +
              'in .ci/run and checks toks, toks-cli, the menu entry and the manual pages' },
    { command: 'sudo apt install ./build/toks_*.deb',
      notRun: 'installs on the machine: packaging/check-deb does, in .ci/run' },
    { command: 'sudo apt install git make',
      notRun: 'installs on the machine: what make itself needs, before make run' },
    { command: 'scripts/install-deps --package',
      runAs: ['scripts/install-deps --list --package'],
      stdout: contains('\ncmake\n', '\ndpkg-dev\n', '\nlintian\n'), stderr: empty },
    { command: 'sudo apt remove toks',
      notRun: 'removes from the machine: packaging/check-deb does, in .ci/run' },
    { command: 'man toks', notRun: 'needs the installed package: packaging/check-deb finds the page' },
    { command: 'man toks-cli',
      notRun: 'needs the installed package: packaging/check-deb finds the page' },
    { command: 'make windows', notRun: 'the Windows build: .ci/run runs make windows-test' },
    { command: 'make windows-test', notRun: 'the Windows build: .ci/run runs it' },

    // The manual pages the build fills in.
    { command: 'man -l build/packaging/man/toks.1',
      stdout: contains('TOKS(1)', 'toks - invent guitar riffs', 'Сохранить рифф(ы)'),
      stderr: empty,
      check: ({ stdout }) => assert.doesNotMatch(stdout, /@[A-Z_]+@/) },
    { command: 'man -l build/packaging/man/toks-cli.1',
      stdout: contains('TOKS-CLI(1)', 'EXIT STATUS', 'toks-cli riffs --count 20'),
      stderr: empty,
      check: ({ stdout }) => assert.doesNotMatch(stdout, /@[A-Z_]+@/) },

    // The command line, README and user guide.
    { command: 'build/cli/toks-cli riffs --count 20 --notes 4 --seed 1700000000',
      stdout: riffLines({ count: 20, notes: 4 }), stderr: contains('toks-cli: seed 1700000000') },
    { command: 'build/cli/toks-cli export --out take --count 5                  # take(Riff1).gp4 ...',
      files: songFiles, stdout: paths(...songFiles) },
    { command: 'build/cli/toks-cli riffs --count 3 | build/cli/toks-cli export --format mid --out take --lines -',
      files: riffFiles('take', 'mid', 3), stdout: paths(...riffFiles('take', 'mid', 3)) },
    { command: 'build/cli/toks-cli export --format musicxml --out take --count 2  # take(Riff1).musicxml ...',
      files: riffFiles('take', 'musicxml', 2), stdout: paths(...riffFiles('take', 'musicxml', 2)) },
    { command: 'build/cli/toks-cli render --out take --count 1 --tempo 80 --repeat 4 --count-in --metronome',
      files: ['take(Riff1).wav'], stdout: paths('take(Riff1).wav') },
    { command: 'build/cli/toks-cli riffs --style syncopated --bars 1 --count 1 --seed 16 --format tab',
      stdout: (output) => assert.ok(output.startsWith(
          'Riff1: >E(1/16)PM E(1/16)PM R(1/8.) E(1/16)PMx2 R(1/8.) >G#(1/4) R(1/8)\n' +
          '   >                   >\n   S S e.    S S e.    Q       e\n   PM------------\n'),
          output) },
    { command: 'build/cli/toks-cli riffs --key E --scale minor-pentatonic --format tab --tuning drop-d',
      stdout: (stdout) => {
          assert.match(stdout, /^Tuning: D A D G B E\n/);
          const headers = stdout.split('\n').filter((line) => /^Riff\d+:/.test(line));
          assert.equal(headers.length, 8);
          // A tab's heading may leave out the blank after the last note.
          headers.forEach((line, i) => checkRiffLine(`${line.trimEnd()} `, {
              name: `Riff${i + 1}`, roots: ['E', 'G', 'A', 'B', 'D'] }));
          for (const line of stdout.split('\n')) {
              assert.ok([...line].length <= 80, `at most 80 columns: ${line}`);
          }
      } },
    { command: 'build/cli/toks-cli riffs --style gallop --bars 2 --tuning drop-d --key E --scale natural-minor',
      stdout: styleLines({ count: 8, bars: 2, roots: eMinor }) },
    { command: 'mkdir -p songs' },
    { command: 'build/cli/toks-cli export --out songs/take --count 5          # songs/take(Riff1).gp4 ...',
      files: riffFiles('songs/take', 'gp4', 5), stdout: paths(...riffFiles('songs/take', 'gp4', 5)) },
    { command: 'build/cli/toks-cli riffs --count 3 | build/cli/toks-cli export --out take --lines -',
      files: riffFiles('take', 'gp4', 3), stdout: paths(...riffFiles('take', 'gp4', 3)) },
    { command: 'build/cli/toks-cli riffs --style gallop --count 3 | build/cli/toks-cli export --format mid --out groove --lines -',
      files: riffFiles('groove', 'mid', 3), stdout: paths(...riffFiles('groove', 'mid', 3)) },
    { command: 'build/cli/toks-cli export --format mid --out take --count 5      # take(Riff1).mid ...',
      files: riffFiles('take', 'mid', 5), stdout: paths(...riffFiles('take', 'mid', 5)) },
    { command: 'build/cli/toks-cli riffs --key E --scale minor-pentatonic      # only E G A B D',
      stdout: riffLines({ count: 8, notes: 8, roots: ['E', 'G', 'A', 'B', 'D'] }) },
    { command: 'build/cli/toks-cli export --out take --count 5 --tuning drop-d  # drop-D songs',
      files: songFiles, stdout: paths(...songFiles),
      check: ({ read }) => {
          for (const file of songFiles) {
              assert.ok(hasTuning(read(file), dropD), `${file} is tuned to drop D`);
          }
      } },
    { command: 'build/cli/toks-cli riffs --style doom --bars 1 --count 3 --seed 1700000000',
      stdout: styleLines({ count: 3, bars: 1 }), stderr: contains('toks-cli: seed 1700000000') },
    { command: 'build/cli/toks-cli riffs --style gallop --bars 2 --tuning drop-d --scale natural-minor --key E --count 4',
      stdout: styleLines({ count: 4, bars: 2, roots: eMinor }) },
    { command: 'build/cli/toks-cli export --format mid --out gallop --style gallop --tuning drop-d --scale natural-minor --key E --count 4',
      files: riffFiles('gallop', 'mid', 4), stdout: paths(...riffFiles('gallop', 'mid', 4)) },
    { command: 'build/cli/toks-cli render --out doom --style doom --bars 4 --count 1 --tempo 60 --repeat 2 --count-in --metronome',
      files: ['doom(Riff1).wav'], stdout: paths('doom(Riff1).wav') },
    { command: 'toks-cli riffs --style NAME --bars N', mention: true },
    { command: 'build/cli/toks-cli render --out take --count 3 --seed 1700000000   # take(Riff1).wav ...',
      files: riffFiles('take', 'wav', 3), stdout: paths(...riffFiles('take', 'wav', 3)) },
    { command: 'build/cli/toks-cli render --out take --count 1 --tempo 70 --repeat 8 --count-in --metronome --clicks eighths --drums half-time --bass --mute guitar',
      files: ['take(Riff1).wav'], stdout: paths('take(Riff1).wav') },
    { command: 'build/cli/toks-cli export --format mid --backing --drums gallop --out take --count 3',
      files: riffFiles('take', 'mid', 3), stdout: paths(...riffFiles('take', 'mid', 3)),
      check: ({ read }) => riffFiles('take', 'mid', 3).forEach((file) => hasBand(read(file), file)) },
    { command: 'toks-cli --help', stdout: contains('riffs', 'export', 'render'), stderr: empty },
    { command: 'toks-cli COMMAND --help',
      runAs: ['toks-cli riffs --help', 'toks-cli export --help', 'toks-cli render --help'],
      stdout: contains('Usage: toks-cli', '--seed', '--count'), stderr: empty },
    { command: 'toks-cli riffs --format tab',
      stdout: (stdout) => assert.equal(stdout.split('\n').filter((l) => /^Riff\d+:/.test(l)).length, 8) },
    { command: 'toks-cli render --repeat N --metronome',
      runAs: ['toks-cli render --out take --count 1 --repeat 2 --metronome'],
      files: ['take(Riff1).wav'], stdout: paths('take(Riff1).wav') },
    { command: 'toks-cli export --tempo', mention: true },
    { command: 'toks-cli render', mention: true },
    { command: 'toks-cli riffs --seed 1700000000 --riff 5',
      check: ({ stdout, run }) => {
          const run5 = run('toks-cli riffs --seed 1700000000').stdout.split('\n')[4];
          assert.equal(stdout, `${run5}\n`, 'the fifth line of the whole run');
      } },
    { command: 'toks-cli riffs --seed 1700000000', stdout: riffLines({ count: 8, notes: 8 }) },
    { command: 'build/cli/toks-cli riffs --count 100000 | head -1; echo "${PIPESTATUS[0]}"',
      stdout: (stdout) => {
          const [line, status, end] = stdout.split('\n');
          checkRiffLine(line, { name: 'Riff1', notes: 8 });
          assert.equal(status, '1', "toks-cli's own status");
          assert.equal(end, '');
      } },

    // The manual page of toks-cli.
    { command: 'toks-cli riffs --seed 100 --riff 5',
      check: ({ stdout, run }) => {
          assert.equal(stdout, `${run('toks-cli riffs --seed 100').stdout.split('\n')[4]}\n`);
      } },
    { command: 'toks-cli riffs --seed 100', stdout: riffLines({ count: 8, notes: 8 }) },
    { command: 'toks-cli riffs --count 20 --notes 4 --seed 1700000000',
      stdout: riffLines({ count: 20, notes: 4 }) },
    { command: 'toks-cli riffs --style gallop --bars 2 --tuning drop-d --scale natural-minor --key E --count 4',
      stdout: styleLines({ count: 4, bars: 2, roots: eMinor }) },
    { command: 'toks-cli export --out songs/take --count 5',
      files: riffFiles('songs/take', 'gp4', 5), stdout: paths(...riffFiles('songs/take', 'gp4', 5)) },
    { command: 'toks-cli riffs --count 30 > list.txt', files: ['list.txt'], stdout: empty,
      check: ({ read }) => riffLines({ count: 30 })(read('list.txt').toString()) },
    { command: "grep -E '^Riff(3|17):' list.txt | toks-cli export --out best --lines - --format mid",
      files: ['best(Riff3).mid', 'best(Riff17).mid'],
      stdout: paths('best(Riff3).mid', 'best(Riff17).mid') },
    { command: 'toks-cli render --out demo --count 3',
      files: riffFiles('demo', 'wav', 3), stdout: paths(...riffFiles('demo', 'wav', 3)) },
    { command: 'toks-cli render --out take --count 1 --tempo 70 --repeat 8 --count-in --metronome --clicks eighths --drums half-time --bass --mute guitar',
      files: ['take(Riff1).wav'], stdout: paths('take(Riff1).wav') },
    { command: 'toks-cli export --format mid --backing --out band --count 2',
      files: riffFiles('band', 'mid', 2), stdout: paths(...riffFiles('band', 'mid', 2)),
      check: ({ read }) => riffFiles('band', 'mid', 2).forEach((file) => hasBand(read(file), file)) },
    { command: 'toks-cli riffs --count 3 --seed 1700000000 > ideas.txt', files: ['ideas.txt'],
      stdout: empty },
    { command: 'toks-cli library add --lines ideas.txt --tag idea', files: [libraryFile],
      stdout: keptLines(1, 2, 3) },
    { command: 'toks-cli vary --lines ideas.txt --count 2 --seed 6 | sed -n 2p > best.txt',
      files: ['best.txt'], stdout: empty,
      check: ({ read }) => checkRiffLine(read('best.txt').toString().trimEnd() + ' ', { name: 'Riff5' }) },
    { command: 'toks-cli library add --lines best.txt --note "the second variation"',
      files: [libraryFile], stdout: keptLines(4) },
    { command: 'toks-cli library list',
      stdout: (stdout) => {
          const rows = stdout.trimEnd().split('\n');
          assert.equal(rows.length, 4);
          assert.match(rows[3], /^4\tRiff5: .*\tthe second variation$/);
      } },
    { command: 'toks-cli library export --format mid --out kept',
      files: ['kept(Riff1).mid', 'kept(Riff2).mid', 'kept(Riff3).mid', 'kept(Riff5).mid'],
      stdout: paths('kept(Riff1).mid', 'kept(Riff2).mid', 'kept(Riff3).mid', 'kept(Riff5).mid') },

    // The README's variations and library.
    { command: 'build/cli/toks-cli riffs --count 3 > ideas.txt', files: ['ideas.txt'], stdout: empty },
    { command: 'build/cli/toks-cli vary --lines ideas.txt --count 2     # two variations of each',
      stdout: riffLines({ count: 6, first: 4 }) },
    { command: 'build/cli/toks-cli library add --lines ideas.txt --tag idea',
      files: [libraryFile], stdout: keptLines(1, 2, 3) },
    { command: 'build/cli/toks-cli library list', stdout: keptRiffs(3, 'idea') },

    // The user guide's variations and library, from scripts.
    { command: 'build/cli/toks-cli riffs --count 2 --seed 1700000000 > two.txt', files: ['two.txt'],
      stdout: empty },
    { command: 'build/cli/toks-cli vary --lines two.txt --count 3 --seed 6    # Riff3 ... Riff8',
      stdout: riffLines({ count: 6, first: 3 }), stderr: contains('toks-cli: seed 6') },
    { command: 'build/cli/toks-cli riffs --count 3 --seed 1700000000 > kept.txt',
      files: ['kept.txt'], stdout: empty },
    { command: 'build/cli/toks-cli library add --lines kept.txt --tuning drop-d --tag idea',
      files: [libraryFile], stdout: keptLines(1, 2, 3) },
    { command: 'build/cli/toks-cli library list --json',
      stdout: (stdout) => {
          const riffs = JSON.parse(stdout);
          assert.equal(riffs.length, 3);
          riffs.forEach((riff, i) => {
              assert.equal(riff.id, i + 1);
              assert.equal(riff.tuning, 'drop-d');
              assert.deepEqual(riff.tags, ['idea']);
              checkRiffLine(riff.line, { name: `Riff${i + 1}` });
              assert.deepEqual(riff.practice, { takes: 0, bestTempo: 0, seconds: 0, lastPracticed: null });
          });
      } },
    { command: 'build/cli/toks-cli library export --format mid --out kept --id 2',
      files: ['kept(Riff2).mid'], stdout: paths('kept(Riff2).mid') },
    { command: 'build/cli/toks-cli library remove --id 3', files: [libraryFile],
      stdout: keptLines(3),
      check: ({ run }) => assert.equal(run('toks-cli library list').stdout, '', 'another home') },
    { command: 'toks-cli vary', mention: true },
    { command: 'toks-cli library', mention: true },
    { command: 'toks-cli library export', mention: true },
    { command: 'toks-cli riffs --seed S --riff I', mention: true },

    // The user guide's riff library file.
    { command: 'sqlite3 ~/.local/share/TOKS/library.sqlite3 ".backup $HOME/toks-library-backup.sqlite3"',
      before: 'mkdir -p .local/share/TOKS && sqlite3 .local/share/TOKS/library.sqlite3 ' +
          '"create table kept(line text); insert into kept values (\'Riff1: E(1/4) \')"',
      files: ['toks-library-backup.sqlite3'],
      check: ({ read }) => {
          const copy = read('toks-library-backup.sqlite3');
          assert.equal(copy.subarray(0, 16).toString('latin1'), 'SQLite format 3\0');
          assert.ok(copy.includes('Riff1: E(1/4) '), 'the copy holds what the library held');
      } },

    // The README's fuzzing, and the manual page's script and full disk.
    { command: 'make fuzz',
      notRun: 'runs the fuzz targets for minutes each: .ci/run runs each for seconds among the ' +
          "sanitizer build's tests (fuzz.*)" },
    { command: 'toks-cli export --out "$dir/take" --count 3 |',
      runAs: ['dir=songs; mkdir -p "$dir"; toks-cli export --out "$dir/take" --count 3 |' +
              ' while IFS= read -r path; do ls -l "$path"; done'],
      files: riffFiles('songs/take', 'gp4', 3),
      stdout: (stdout) => {
          const lines = stdout.trim().split('\n');
          assert.equal(lines.length, 3, 'ls found each path as printed');
          riffFiles('songs/take', 'gp4', 3).forEach((path, i) => assert.ok(lines[i].endsWith(path)));
      } },
    { command: '    while IFS= read -r path; do ls -l "$path"; done',
      notRun: 'the second line of the command above, run with it' },
    { command: 'toks-cli: the disk is full: stopped, and 4936 of 5000 riffs were not written',
      notRun: 'what an export prints on a full disk, not a command: tests/cli/full_disk_test.sh ' +
          'fills a small disk and checks this line' },
];
