// The floor of a content search on cold data: read every file of a list, nothing else.
//
//   readfloor [-j N] LIST
//
// LIST holds one path a line (no newline inside a name; the bench corpus has none). N threads
// (default 1) take the files in list order and pread each to its end in blocks of 256 KiB,
// so at most N reads wait for the storage at once. Prints the files and bytes read; a file
// that cannot be opened is counted and skipped. Built by bench/cold.sh with the system's C
// compiler (cc -O2 -pthread).
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 262144 };

static char **g_paths;
static size_t g_count;
static atomic_size_t g_next;
static atomic_llong g_bytes;
static atomic_size_t g_failed;

static void *Reader(void *arg)
{
    (void)arg;
    char *buffer = malloc(kBlock);
    if (!buffer)
        return NULL;
    for (;;) {
        const size_t i = atomic_fetch_add(&g_next, 1);
        if (i >= g_count)
            break;
        const int fd = open(g_paths[i], O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            atomic_fetch_add(&g_failed, 1);
            continue;
        }
        long long done = 0;
        for (;;) {
            const ssize_t r = pread(fd, buffer, kBlock, (off_t)done);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            done += r;
        }
        close(fd);
        atomic_fetch_add(&g_bytes, done);
    }
    free(buffer);
    return NULL;
}

int main(int argc, char **argv)
{
    int threads = 1;
    int a = 1;
    if (a + 1 < argc && strcmp(argv[a], "-j") == 0) {
        threads = atoi(argv[a + 1]);
        a += 2;
    }
    if (a + 1 != argc || threads < 1 || threads > 1024) {
        fprintf(stderr, "usage: readfloor [-j N] LIST\n");
        return 2;
    }
    FILE *list = fopen(argv[a], "r");
    if (!list) {
        perror(argv[a]);
        return 2;
    }
    size_t room = 1024;
    g_paths = malloc(room * sizeof *g_paths);
    char *line = NULL;
    size_t lineRoom = 0;
    ssize_t n;
    while ((n = getline(&line, &lineRoom, list)) > 0) {
        if (line[n - 1] == '\n')
            line[--n] = 0;
        if (n == 0)
            continue;
        if (g_count == room)
            g_paths = realloc(g_paths, (room *= 2) * sizeof *g_paths);
        g_paths[g_count++] = strdup(line);
    }
    fclose(list);
    pthread_t *ids = calloc((size_t)threads, sizeof *ids);
    for (int i = 0; i < threads; ++i)
        pthread_create(&ids[i], NULL, Reader, NULL);
    for (int i = 0; i < threads; ++i)
        pthread_join(ids[i], NULL);
    printf("%zu files, %lld bytes, %zu not opened\n", g_count, (long long)atomic_load(&g_bytes),
           atomic_load(&g_failed));
    return 0;
}
