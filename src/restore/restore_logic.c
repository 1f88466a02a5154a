#include "restore_logic.h"

#include <errno.h>
#include <limits.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* A root process must not run a program that someone else could have replaced. */
static int owned_and_closed(const char* path, uid_t owner, mode_t type)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return 0;
    if ((st.st_mode & S_IFMT) != type)
        return 0;
    return st.st_uid == owner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

static int trusted_program(const char* path, uid_t owner)
{
    char dir[PATH_MAX];
    const char* slash = strrchr(path, '/');
    size_t length;
    if (slash == NULL)
        return 0;
    length = slash == path ? 1 : (size_t)(slash - path);
    if (length >= sizeof dir)
        return 0;
    memcpy(dir, path, length);
    dir[length] = '\0';
    return owned_and_closed(path, owner, S_IFREG) && owned_and_closed(dir, owner, S_IFDIR);
}

static int run_pmset(const char* pmset, char* const envp[])
{
    char* argv[] = {(char*)pmset, (char*)"-a", (char*)"disablesleep", (char*)"0", NULL};
    pid_t pid;
    int status = 1; /* not a normal exit with status 0 */
    if (posix_spawn(&pid, pmset, NULL, NULL, argv, envp) != 0)
        return status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return status;
}

int restore_sleep_setting(const struct restore_paths* paths, char* const envp[])
{
    int status = 1;
    if (trusted_program(paths->pmset, paths->owner))
        status = run_pmset(paths->pmset, envp);
    unlink(paths->daemon);
    unlink(paths->unit_link);
    unlink(paths->unit);
    unlink(paths->helper);
    /* The core-dump bit aside, a zero status is a normal exit with code 0. */
    return (status & 0xff7f) == 0 ? 0 : 1;
}
