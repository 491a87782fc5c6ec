// Preloaded into the history writer: the N-th large write (N from QUILLVANE_CRASH_AT_WRITE)
// writes only its first half, then the process is killed, as if it crashed mid-write.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

ssize_t write(int fd, const void *buffer, size_t count)
{
    static ssize_t (*realWrite)(int, const void *, size_t);
    static long largeWrites;
    if (!realWrite)
        realWrite = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    const char *crashAt = getenv("QUILLVANE_CRASH_AT_WRITE");
    if (crashAt && count >= 65536 && ++largeWrites == atol(crashAt)) {
        realWrite(fd, buffer, count / 2);
        raise(SIGKILL);
    }
    return realWrite(fd, buffer, count);
}
