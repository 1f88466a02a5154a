/* The boot-time restore program: run once by systemd as root at the next boot when the lid-closed
 * watchdog was stopped before it could switch system sleep back on. C library only. */
#include "coverstay_paths.h"
#include "restore_logic.h"

#include <unistd.h>

extern char** environ;

int main(void)
{
    struct restore_paths paths;
    paths.pmset = COVERSTAY_PMSET;
    paths.daemon = COVERSTAY_DAEMON;
    paths.unit = COVERSTAY_UNIT;
    paths.unit_link = COVERSTAY_UNIT_LINK;
    paths.helper = COVERSTAY_HELPER;
#ifdef COVERSTAY_OWNER_IS_CALLER
    paths.owner = getuid(); /* the test-only build, which runs without root */
#else
    paths.owner = 0;
#endif
    return restore_sleep_setting(&paths, environ);
}
