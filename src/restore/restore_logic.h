#pragma once

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the boot-time restore undoes and deletes. */
struct restore_paths {
    const char* pmset;     /* the root copy of the sleep-setting program */
    const char* daemon;    /* the property list */
    const char* unit;      /* the systemd unit */
    const char* unit_link; /* the unit's wants link */
    const char* helper;    /* the installed copy of this program */
    uid_t owner;           /* who must own pmset and its folder: root, in the real program */
};

/* Runs "pmset -a disablesleep 0" with envp, then deletes the property list, the unit's link, the unit
 * and the helper whatever happened, so that it runs only once. pmset runs only from a file that
 * `owner` owns in a folder that `owner` owns, neither writable by group or others. Returns 0 when
 * pmset ended normally with status 0, else 1. */
int restore_sleep_setting(const struct restore_paths* paths, char* const envp[]);

#ifdef __cplusplus
}
#endif
