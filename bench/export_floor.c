/* The floor of an export: COUNT files of BYTES bytes each, named as toks-cli
 * names them (PREFIX(RiffK).gp4), written into FOLDER with the durability
 * toks-cli promises and nothing else: in groups of 256, each file written to
 * a temporary file in the folder, flushed to the disk (eight at a time, in
 * slices of 64, as toks-cli does) and renamed into place, then the folder
 * flushed once per group. No checks, no listing, no permissions.
 *
 *   export_floor FOLDER PREFIX COUNT BYTES
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kFilesPerGroup = 256, kOpenAtOnce = 64, kFlushesAtOnce = 8 };

struct Slice {
    int files[kOpenAtOnce];
    int count;
    int next; /* the next file to flush, taken under the lock */
    pthread_mutex_t lock;
};

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static void* flushSome(void* argument) {
    struct Slice* slice = argument;
    for (;;) {
        pthread_mutex_lock(&slice->lock);
        const int i = slice->next++;
        pthread_mutex_unlock(&slice->lock);
        if (i >= slice->count) {
            return NULL;
        }
        if (fsync(slice->files[i]) != 0) {
            fail("fsync");
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: export_floor FOLDER PREFIX COUNT BYTES\n");
        return 2;
    }
    const int count = atoi(argv[3]);
    const size_t bytes = (size_t)atol(argv[4]);
    const int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        fail("open folder");
    }
    char* const content = malloc(bytes);
    memset(content, 0x2a, bytes);

    struct Slice slice;
    pthread_mutex_init(&slice.lock, NULL);
    for (int group = 0; group < count; group += kFilesPerGroup) {
        const int groupEnd = group + kFilesPerGroup < count ? group + kFilesPerGroup : count;
        for (int first = group; first < groupEnd; first += kOpenAtOnce) {
            slice.count = groupEnd - first < kOpenAtOnce ? groupEnd - first : kOpenAtOnce;
            slice.next = 0;
            char temporary[64];
            for (int i = 0; i < slice.count; ++i) {
                snprintf(temporary, sizeof temporary, ".floor-%d.tmp", first + i);
                slice.files[i] =
                    openat(folder, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (slice.files[i] < 0 || write(slice.files[i], content, bytes) != (ssize_t)bytes) {
                    fail("write");
                }
            }
            pthread_t helpers[kFlushesAtOnce - 1];
            const int helping = (slice.count < kFlushesAtOnce ? slice.count : kFlushesAtOnce) - 1;
            for (int i = 0; i < helping; ++i) {
                pthread_create(&helpers[i], NULL, flushSome, &slice);
            }
            flushSome(&slice);
            for (int i = 0; i < helping; ++i) {
                pthread_join(helpers[i], NULL);
            }
            for (int i = 0; i < slice.count; ++i) {
                close(slice.files[i]);
                char target[4096];
                snprintf(temporary, sizeof temporary, ".floor-%d.tmp", first + i);
                snprintf(target, sizeof target, "%s(Riff%d).gp4", argv[2], first + i + 1);
                if (renameat(folder, temporary, folder, target) != 0) {
                    fail("rename");
                }
            }
        }
        if (fsync(folder) != 0) {
            fail("fsync folder");
        }
    }
    free(content);
    close(folder);
    return 0;
}
