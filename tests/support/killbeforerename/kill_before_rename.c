// Preloaded into a process: the N-th rename (N from QUILLVANE_KILL_BEFORE_RENAME_AT, 1 when
// unset) whose new name ends in QUILLVANE_KILL_BEFORE_RENAME_TO kills the process instead of
// renaming, as a kill between an atomic write's last flush and its rename would. What the write
// had put on the disk under its temporary name stays there.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

static int endsWith(const char *text, const char *ending)
{
    const size_t textLength = strlen(text);
    const size_t endingLength = strlen(ending);
    return endingLength <= textLength && strcmp(text + textLength - endingLength, ending) == 0;
}

int rename(const char *oldName, const char *newName)
{
    static int (*realRename)(const char *, const char *);
    static long matchingRenames;
    if (!realRename)
        realRename = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    const char *ending = getenv("QUILLVANE_KILL_BEFORE_RENAME_TO");
    if (ending && *ending && endsWith(newName, ending)) {
        const char *at = getenv("QUILLVANE_KILL_BEFORE_RENAME_AT");
        if (++matchingRenames == (at && *at ? atol(at) : 1))
            raise(SIGKILL);
    }
    return realRename(oldName, newName);
}
