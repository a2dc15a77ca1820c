// The documents hold when run: every command line of the README, the user
// guide and the manual pages is run as written, with the status, output and
// files its row in commands.mjs promises (see there for adding one), and the
// manual pages the build fills in read right: nothing left to fill in, and
// groff renders them without a warning.
//
//   TOKS_SOURCE=. TOKS_BUILD=build node --test tests/docs/docs.test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, resolve } from 'node:path';
import { after, describe, test } from 'node:test';

import { commands } from './commands.mjs';
import { documentedCommands } from './documented_commands.mjs';

const source = resolve(process.env.TOKS_SOURCE ?? '.');
const build = resolve(process.env.TOKS_BUILD ?? 'build');

const scratch = mkdtempSync(join(tmpdir(), 'toks-docs-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
let folders = 0;

// An empty folder to run commands in, with `build` leading to the build and
// the folders of the sources' own commands to theirs.
const sourceFolders = ['scripts', 'bench', 'packaging', 'tests'];
function freshFolder() {
    const folder = join(scratch, `run-${++folders}`);
    mkdirSync(folder);
    symlinkSync(build, join(folder, 'build'));
    for (const name of sourceFolders) {
        symlinkSync(join(source, name), join(folder, name));
    }
    return folder;
}

const environment = {
    ...process.env,
    PATH: `${join(build, 'cli')}:${process.env.PATH}`,
    LC_ALL: 'C.UTF-8',
    MANWIDTH: '80',
    MANPAGER: 'cat',
    PAGER: 'cat',
};
// The riff library a command uses is the one in its folder, its home.
delete environment.TOKS_LIBRARY;
delete environment.XDG_DATA_HOME;

// The folder is also the command's home, so nothing a document shows reads
// or writes the home of whoever runs the tests.
function runLine(line, folder) {
    const result = spawnSync('bash', ['-c', line], {
        cwd: folder, env: { ...environment, HOME: folder }, encoding: 'utf8', timeout: 120_000,
        maxBuffer: 64 << 20,
    });
    if (result.error) {
        throw result.error;
    }
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// Every file under the folder (not in the build or the sources it leads to),
// with what tells a rewritten one from the one before it.
function filesIn(folder) {
    const found = new Map();
    const visit = (dir) => {
        for (const entry of readdirSync(dir, { withFileTypes: true })) {
            const path = join(dir, entry.name);
            if (entry.isSymbolicLink() && dir === folder) {
                continue;  // the build and the sources
            }
            if (entry.isDirectory()) {
                visit(path);
            } else {
                const info = lstatSync(path);
                found.set(relative(folder, path), `${info.ino}:${info.mtimeMs}:${info.size}`);
            }
        }
    };
    visit(folder);
    return found;
}

// What a file of each kind starts with.
function checkKind(path, bytes) {
    if (path.endsWith('.gp4')) {
        assert.equal(bytes.subarray(1, 25).toString('latin1'), 'FICHIER GUITAR PRO v4.06', path);
    } else if (path.endsWith('.mid')) {
        assert.equal(bytes.subarray(0, 4).toString('latin1'), 'MThd', path);
    } else if (path.endsWith('.musicxml')) {
        assert.match(bytes.toString('utf8'), /^<\?xml[^>]*>\s*<!DOCTYPE score-partwise/, path);
    } else if (path.endsWith('.wav')) {
        assert.equal(bytes.subarray(0, 4).toString('latin1'), 'RIFF', path);
        assert.equal(bytes.subarray(8, 12).toString('latin1'), 'WAVE', path);
        assert.ok(bytes.length > 44 + 44100, `${path} holds more than a second of sound`);
    }
}

function onlySeedLines(stderr) {
    for (const line of stderr.split('\n').filter((l) => l !== '')) {
        assert.match(line, /^toks-cli: seed \d+$/, 'nothing on standard error but the seed');
    }
}

// Runs a row's line in the folder and checks all it promises.
function runAndCheck(row, line, folder) {
    if (row.before !== undefined) {
        const made = runLine(row.before, folder);
        assert.equal(made.status, 0, `${row.before}\n${made.stderr}`);
    }
    const before = filesIn(folder);
    const result = runLine(line, folder);
    const context = `${line}\nstdout: ${result.stdout.slice(0, 2000)}\nstderr: ${result.stderr}`;
    try {
        assert.equal(result.status, row.status ?? 0, 'exit status');
        (row.stdout ?? (() => {}))(result.stdout);
        (row.stderr ?? onlySeedLines)(result.stderr);
        const after = filesIn(folder);
        const written = [...after].filter(([path, stamp]) => before.get(path) !== stamp)
            .map(([path]) => path).sort();
        assert.deepEqual(written, [...(row.files ?? [])].sort(), 'the files written');
        for (const path of written) {
            checkKind(path, readFileSync(join(folder, path)));
        }
        row.check?.({
            ...result,
            read: (path) => readFileSync(join(folder, path)),
            run: (other) => runLine(other, freshFolder()),
        });
    } catch (error) {
        error.message = `${error.message}\n${context}`;
        throw error;
    }
}

// The subcommand's help lists every option a sentence names.
function checkMention(row) {
    const words = row.command.split(/\s+/);
    const help = runLine(`${words[0]} ${words[1]} --help`, freshFolder());
    assert.equal(help.status, 0, `${words[0]} ${words[1]} --help`);
    for (const option of words.filter((word) => word.startsWith('--'))) {
        assert.ok(help.stdout.includes(option), `${words[1]} has ${option}`);
    }
}

const documented = documentedCommands(source);
const rows = new Map(commands.map((row) => [row.command, row]));

describe('documented commands', () => {
    test('every command line of the documents has its row, and every row a line', () => {
        const missing = documented.filter((found) => !rows.has(found.text))
            .map((found) => `${found.document}:${found.line}: ${found.text}`);
        assert.deepEqual(missing, [], 'command lines without a row in tests/docs/commands.mjs');
        const shown = new Set(documented.map((found) => found.text));
        const stale = commands.filter((row) => !shown.has(row.command)).map((row) => row.command);
        assert.deepEqual(stale, [], 'rows of tests/docs/commands.mjs that no document shows');
        assert.equal(rows.size, commands.length, 'one row per command line');
    });

    // Each code block in one folder, line after line; each inline command,
    // and each line of a form, in a folder of its own.
    const blocks = new Map();
    for (const found of documented) {
        const key = found.block ?? `${found.document}:${found.line}:${found.text}`;
        if (!blocks.has(key)) {
            blocks.set(key, []);
        }
        blocks.get(key).push(found);
    }
    for (const [key, lines] of blocks) {
        test(key, () => {
            const folder = freshFolder();
            for (const found of lines) {
                const row = rows.get(found.text);
                if (row === undefined || row.notRun !== undefined) {
                    continue;
                }
                if (row.mention) {
                    checkMention(row);
                } else if (row.runAs) {
                    for (const line of row.runAs) {
                        runAndCheck(row, line, freshFolder());
                    }
                } else {
                    runAndCheck(row, found.text, folder);
                }
            }
        });
    }
});

describe('manual pages', () => {
    const pages = ['toks.1', 'toks-cli.1'].map((page) => join(build, 'packaging', 'man', page));
    for (const page of pages) {
        test(`${relative(build, page)} is filled in and renders without a warning`, () => {
            const text = readFileSync(page, 'utf8');
            assert.doesNotMatch(text, /@[A-Za-z_]+@/, 'nothing left for the build to fill in');
            const shown = spawnSync('man', ['--warnings=w', '-l', page], {
                env: environment, encoding: 'utf8',
            });
            assert.equal(shown.status, 0, shown.stderr);
            assert.equal(shown.stderr, '', 'groff has no warning');
            assert.match(shown.stdout, /^NAME$/m);
        });
    }
});
