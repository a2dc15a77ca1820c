// node version_info.mjs PROGRAM.exe VERSION
//
// Reads the version information Windows shows for a program from its
// resources: each string of VS_VERSIONINFO is its key in UTF-16, a zero,
// padding, then its value in UTF-16 up to a zero. Checks the program's
// versions, names and that it says what it is.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const [path, version] = process.argv.slice(2);
const bytes = readFileSync(path);

function valueOf(key) {
    const at = bytes.indexOf(Buffer.from(`${key}\0`, 'utf16le'));
    if (at < 0) {
        return undefined;
    }
    let from = at + 2 * (key.length + 1);
    while (bytes.readUInt16LE(from) === 0) {
        from += 2;
    }
    let to = from;
    while (bytes.readUInt16LE(to) !== 0) {
        to += 2;
    }
    return bytes.toString('utf16le', from, to);
}

const name = basename(path, '.exe');
const expected = {
    FileVersion: version,
    ProductVersion: version,
    ProductName: 'TOKS',
    CompanyName: 'TOKS',
    InternalName: name,
    OriginalFilename: `${name}.exe`,
};
const problems = [];
for (const [key, value] of Object.entries(expected)) {
    if (valueOf(key) !== value) {
        problems.push(`${key}: ${JSON.stringify(valueOf(key))}, expected ${JSON.stringify(value)}`);
    }
}
if (!/^TOKS/.test(valueOf('FileDescription') ?? '')) {
    problems.push(`FileDescription: ${JSON.stringify(valueOf('FileDescription'))}`);
}
console.log(`${path}: ${valueOf('FileDescription')} ${valueOf('FileVersion')}`);
if (problems.length > 0) {
    console.error(problems.join('\n'));
    process.exit(1);
}
