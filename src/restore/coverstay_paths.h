#pragma once

/* The fixed Linux paths of the boot-time restore program; the same values as src/platform/SystemPrograms.h
 * (a test keeps the two in step). A test-only build replaces them with -D definitions. */

#ifndef COVERSTAY_PMSET
#define COVERSTAY_PMSET "/var/lib/tavrel/pmset"
#endif
#ifndef COVERSTAY_DAEMON
#define COVERSTAY_DAEMON "/var/lib/tavrel/jp.hedmarsk.tavrel.sleep-reset.plist"
#endif
#ifndef COVERSTAY_UNIT
#define COVERSTAY_UNIT "/etc/systemd/system/jp.hedmarsk.tavrel.sleep-reset.service"
#endif
#ifndef COVERSTAY_UNIT_LINK
#define COVERSTAY_UNIT_LINK "/etc/systemd/system/multi-user.target.wants/jp.hedmarsk.tavrel.sleep-reset.service"
#endif
#ifndef COVERSTAY_HELPER
#define COVERSTAY_HELPER "/var/lib/tavrel/jp.hedmarsk.tavrel.sleep-reset"
#endif
