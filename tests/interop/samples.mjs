// The sample folder interop_write_samples wrote, as CTest passes it in
// TOKS_INTEROP_SAMPLES: its manifest's files, or a problem saying what to do.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export function loadManifest() {
    const folder = process.env.TOKS_INTEROP_SAMPLES;
    if (!folder) {
        return {
            problem: 'TOKS_INTEROP_SAMPLES is not set. Run this test through CTest ' +
                '(`make test` or `ctest -R interop`), which writes the sample files first.',
        };
    }
    const manifestPath = join(folder, 'manifest.json');
    if (!existsSync(manifestPath)) {
        return { problem: `${manifestPath} is missing: interop_write_samples did not run or failed.` };
    }
    return { folder, files: JSON.parse(readFileSync(manifestPath, 'utf8')).files };
}
