// Finds every command line the README, the user guide and the manual pages
// show a reader: the lines of their code blocks (a block that starts with a
// riff line shows output, not commands), and the commands written inline (a
// span of Markdown code, or a bold run in a manual page, whose first word is
// one of ours or a command of the build). The synopsis of a manual page is
// its syntax, not a command line, and is left out.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

export const documents = ['README.md', 'docs/user-guide.md', 'packaging/man/toks.1',
                          'packaging/man/toks-cli.1'];

// The first words that make a span of text a command line.
const programs = ['toks-cli', 'toks', 'make', 'man', 'sudo', 'cmake', 'apt', 'git'];
const programFolders = ['build/', 'scripts/', 'bench/', 'packaging/', 'tests/'];

const riffLine = /^Riff\d+:/;

// A command line has a program and at least one word after it, which starts
// as an option, a subcommand or a path does (not "toks-cli: seed", nor the
// version "toks-cli @PROJECT_VERSION@").
export function isCommandLine(text) {
    const words = text.trim().split(/\s+/);
    if (words.length < 2 || !/^[-a-zA-Z.\/]/.test(words[1])) {
        return false;
    }
    return programs.includes(words[0]) ||
           programFolders.some((folder) => words[0].startsWith(folder));
}

function markdownCommands(document, text) {
    const found = [];
    const lines = text.split('\n');
    const prose = [];
    let block = null;
    let fenced = false;
    const endBlock = () => {
        if (block !== null && !riffLine.test(block.lines[0]?.text ?? '')) {
            for (const line of block.lines) {
                found.push({ document, line: line.number, text: line.text, block: block.id });
            }
        }
        block = null;
    };
    lines.forEach((line, index) => {
        const number = index + 1;
        if (/^\s*```/.test(line)) {
            if (fenced) {
                fenced = false;
                endBlock();
            } else {
                fenced = true;
                block = { id: `${document}:${number}`, lines: [] };
            }
            return;
        }
        if (fenced) {
            if (line.trim() !== '') {
                block.lines.push({ number, text: line.trimEnd() });
            }
            return;
        }
        const indented = /^ {4}\S/.test(line);
        const previousBlank = index === 0 || lines[index - 1].trim() === '';
        if (indented && (block !== null || previousBlank)) {
            block ??= { id: `${document}:${number}`, lines: [] };
            block.lines.push({ number, text: line.slice(4).trimEnd() });
            return;
        }
        if (block !== null && line.trim() === '') {
            return;  // a blank line within the block, or after it
        }
        endBlock();
        prose.push({ number, text: line });
    });
    endBlock();
    // Code spans may run over a line break.
    const joined = prose.map((line) => line.text).join('\n');
    const numbers = prose.map((line) => line.number);
    for (const match of joined.matchAll(/`([^`]+)`/g)) {
        const span = match[1].replace(/\s+/g, ' ').trim();
        if (isCommandLine(span)) {
            const line = numbers[joined.slice(0, match.index).split('\n').length - 1];
            found.push({ document, line, text: span, block: null });
        }
    }
    return found;
}

// Plain text of roff: the escapes our pages use.
export function unroff(text) {
    return text.replace(/\\-/g, '-')
        .replace(/\\\(aq/g, "'")
        .replace(/\\\(dq/g, '"')
        .replace(/\\ /g, ' ')
        .replace(/\\&/g, '')
        .replace(/\\c$/g, '')
        .replace(/\\e/g, '\\');
}

// The arguments of a macro line: quoted strings or words.
function macroArguments(rest) {
    return [...rest.matchAll(/"((?:[^"\\]|\\.)*)"|(\S+)/g)].map((m) => m[1] ?? m[2]);
}

function manPageCommands(document, text) {
    const found = [];
    let inSynopsis = false;
    let block = null;
    text.split('\n').forEach((line, index) => {
        const number = index + 1;
        if (line.startsWith('.SH')) {
            inSynopsis = /^\.SH\s+"?SYNOPSIS/.test(line);
        }
        if (line === '.EX') {
            block = { id: `${document}:${number}`, lines: [] };
            return;
        }
        if (line === '.EE') {
            if (block.lines.length > 0 && !riffLine.test(block.lines[0].text)) {
                for (const entry of block.lines) {
                    found.push({ document, line: entry.number, text: entry.text, block: block.id });
                }
            }
            block = null;
            return;
        }
        if (block !== null) {
            block.lines.push({ number, text: unroff(line).trimEnd() });
            return;
        }
        const macro = line.match(/^\.(B|BR|RB|BI|IB)\s+(.*)$/);
        if (inSynopsis || macro === null) {
            return;
        }
        // Bold alone is one run of text; the alternating fonts are runs each.
        const args = macroArguments(macro[2]).map(unroff);
        const runs = macro[1] === 'B' ? [args.join(' ')] : args;
        for (const run of runs) {
            if (isCommandLine(run)) {
                found.push({ document, line: number, text: run.trim(), block: null });
            }
        }
    });
    return found;
}

// Every command line of the documents, in order, each with the document,
// the line it is on and the code block it belongs to (null when inline).
export function documentedCommands(sourceRoot) {
    return documents.flatMap((document) => {
        const text = readFileSync(join(sourceRoot, document), 'utf8');
        return document.endsWith('.md') ? markdownCommands(document, text)
                                        : manPageCommands(document, text);
    });
}
