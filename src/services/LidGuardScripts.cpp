#include "services/LidGuardScripts.h"

#include "services/CommandRunner.h"
#include "services/LidGuard.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

const char* const launcherText = R"sh(trap "" HUP INT
w=$7
if [ -x /usr/bin/perl ]; then
/usr/bin/perl -MPOSIX -e "POSIX::setsid(); exec @ARGV" /bin/sh -c "$w" sh "$1" "$2" "$3" "$4" "$5" "$6" </dev/null >/dev/null 2>&1 &
else
/bin/sh -c "$w" sh "$1" "$2" "$3" "$4" "$5" "$6" </dev/null >/dev/null 2>&1 &
fi
)sh";

// TERM restores the setting and ends the watchdog (a shutdown would otherwise wait for it); hang-up
// and interrupt stay ignored. The launcher leaves TERM alone: a shell cannot trap a signal that was
// ignored when it started. Every value written into the property list is XML-escaped, into the unit
// quoted by systemd's rules, into a shell command shell-quoted.
const char* const watchdogText = R"sh(trap "" HUP INT
trap 'term=1' TERM
pid=$1; low=$2; release=$3; daemon=$4; helper=$5; helpersrc=$6; lowbatt=; term=
pmset=__PMSET__; ioreg=__IOREG__; unit=__UNIT__; owner=__OWNER__
nl='
'
for v in "$release" "$daemon" "$helper" "$helpersrc" "$pmset" "$ioreg" "$unit"; do
  case "$v" in *"$nl"*) exit 1 ;; esac
done
wants="$(/usr/bin/dirname "$unit")/multi-user.target.wants/$(/usr/bin/basename "$unit")"
sq() { printf "'%s'" "$(printf '%s' "$1" | /usr/bin/sed "s/'/'\\\\''/g")"; }
xml() { printf '%s' "$1" | /usr/bin/sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' -e "s/'/\&apos;/g"; }
unitq() { printf '"%s"' "$(printf '%s' "$1" | /usr/bin/sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/%/%%/g' -e 's/\$/$$/g')"; }
# Writes standard input into $1 whole: a temporary file beside it renamed over it, so a link in
# its place is replaced, not followed.
put() {
  t=$(/usr/bin/mktemp "$1.XXXXXX") || return 1
  if /bin/cat >"$t" && /bin/chmod 644 "$t" && /bin/mv -f -T -- "$t" "$1"; then return 0; fi
  /bin/rm -f -- "$t"
  return 1
}
__ROOTCOPY__
umask 022
rootcopy __PMSETSRC__ "$pmset" || exit 1
rootcopy __IOREGSRC__ "$ioreg" || ioreg=
"$pmset" -a disablesleep 1
if [ -n "$daemon" ]; then
umask 022
if [ -n "$helper" ] && [ -n "$helpersrc" ] && rootcopy "$helpersrc" "$helper" 2>/dev/null; then
plistargs="		<string>$(xml "$helper")</string>"
execstart=$(unitq "$helper")
else
helper=
cmd="$(sq "$pmset") -a disablesleep 0; /bin/rm -f $(sq "$daemon") $(sq "$unit") $(sq "$wants")"
plistargs="		<string>/bin/sh</string>
		<string>-c</string>
		<string>$(xml "$cmd")</string>"
execstart="/bin/sh -c $(unitq "$cmd")"
fi
put "$daemon" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>__LABEL__</string>
	<key>AssociatedBundleIdentifiers</key>
	<array>
		<string>jp.hedmarsk.tavrel</string>
	</array>
	<key>ProgramArguments</key>
	<array>
$plistargs
	</array>
	<key>RunAtLoad</key>
	<true/>
</dict>
</plist>
EOF
put "$unit" <<EOF
[Unit]
Description=Tavrel: put the sleep setting back after an interrupted lid-closed run

[Service]
Type=oneshot
ExecStart=$execstart

[Install]
WantedBy=multi-user.target
EOF
/bin/mkdir -p "$(/usr/bin/dirname "$wants")" && /bin/ln -sfn -- "$unit" "$wants"
fi
while :; do
  [ -n "$term" ] && break
  [ -e "$release" ] && break
  /bin/ps -p "$pid" -o command= 2>/dev/null | /usr/bin/grep -q tavrel || break
  # Dead but not yet reaped (a zombie, or on its way out) counts as gone.
  case "$(/bin/ps -p "$pid" -o stat= 2>/dev/null)" in *[ZX]*) break ;; esac
  batt=$("$pmset" -g batt 2>/dev/null)
  case "$batt" in
  *"Battery Power"*)
    pct=$(printf '%s\n' "$batt" | /usr/bin/grep -Eo "[0-9]+%" | /usr/bin/head -1 | /usr/bin/tr -d %)
    case "$pct" in
    ''|*[!0-9]*) ;;
    *) if [ "$pct" -le "$low" ]; then lowbatt=1; break; fi ;;
    esac ;;
  esac
  /bin/sleep 2 & s=$!
  wait "$s" || { [ -n "$term" ] && kill "$s" 2>/dev/null; }
done
"$pmset" -a disablesleep 0
if [ -n "$daemon" ]; then /bin/rm -f "$daemon" "$unit" "$wants"; fi
if [ -n "$helper" ]; then /bin/rm -f "$helper"; fi
if [ -z "$term" ] && { [ -n "$lowbatt" ] || [ -e "$release.sleepnow" ]; }; then
  /bin/rm -f "$release.sleepnow"
  if [ -n "$ioreg" ] && "$ioreg" -r -k AppleClamshellState -d 4 2>/dev/null | /usr/bin/grep -q '"AppleClamshellState" = Yes'; then
    "$pmset" sleepnow
  fi
fi
exit 0
)sh";

// Installs $1 as the program $2 that root runs. Only a regular file owned by the user who asked (or
// by root) is taken, never through a link: the file opened is checked to be the very file the path
// names. The copy is written into a temporary file beside $2 and renamed over it, so a link in its
// place is replaced, not followed. Without root's rights (the test mode) the owner stays the user.
const char* const rootCopyText = R"sh(rootcopy() {
  [ -n "$1" ] || return 0
  [ -f "$1" ] && [ ! -L "$1" ] || return 1
  d=$(/usr/bin/dirname "$2")
  /bin/mkdir -p "$d" || return 1
  if [ "$(/usr/bin/id -u)" = 0 ]; then /bin/chown root:root "$d" && /bin/chmod 755 "$d" || return 1; fi
  exec 3< "$1" || return 1
  named=$(/usr/bin/stat -c '%d:%i:%u:%F' -- "$1" 2>/dev/null)
  opened=$(/usr/bin/stat -L -c '%d:%i:%u:%F' "/proc/$$/fd/3" 2>/dev/null)
  case "$named" in
  *":$owner:regular file"|*":$owner:regular empty file"|*":0:regular file"|*":0:regular empty file") ;;
  *) exec 3<&-; return 1 ;;
  esac
  [ "$named" = "$opened" ] || { exec 3<&-; return 1; }
  t=$(/usr/bin/mktemp "$2.XXXXXX") || { exec 3<&-; return 1; }
  if /bin/cat <&3 >"$t" && { [ "$(/usr/bin/id -u)" != 0 ] || /bin/chown root:root "$t"; } &&
     /bin/chmod 755 "$t" && /bin/mv -f -T -- "$t" "$2"; then
    exec 3<&-
    return 0
  fi
  exec 3<&-
  /bin/rm -f "$t"
  return 1
}
)sh";

QString ownerId()
{
    return QString::number(::getuid());
}

} // namespace

namespace LidGuardScripts {

QString launcher()
{
    return QString::fromUtf8(launcherText);
}

QString watchdogTemplate()
{
    return QString::fromUtf8(watchdogText);
}

QString watchdog(const RootSide& side)
{
    QString script = watchdogTemplate();
    // The longer names first: "__PMSETSRC__" begins like "__PMSET__".
    script.replace(QStringLiteral("__PMSETSRC__"), shellQuote(side.pmsetSource));
    script.replace(QStringLiteral("__IOREGSRC__"), shellQuote(side.ioregSource));
    script.replace(QStringLiteral("__PMSET__"), shellQuote(side.pmset));
    script.replace(QStringLiteral("__IOREG__"), shellQuote(side.ioreg));
    script.replace(QStringLiteral("__UNIT__"), shellQuote(side.unit));
    script.replace(QStringLiteral("__LABEL__"), QString::fromLatin1(LidGuard::resetDaemonLabel));
    script.replace(QStringLiteral("__OWNER__"), ownerId());
    script.replace(QStringLiteral("__ROOTCOPY__"), QString::fromUtf8(rootCopyText));
    return script;
}

QString wantsLink(const QString& unit)
{
    const QFileInfo info(unit);
    return info.path() + QStringLiteral("/multi-user.target.wants/") + info.fileName();
}

QString rootCopyCommand(const QString& source, const QString& target)
{
    return QStringLiteral("umask 022; owner=") + ownerId() + QStringLiteral("\n") + QString::fromUtf8(rootCopyText) +
           QStringLiteral("rootcopy ") + shellQuote(source) + QLatin1Char(' ') + shellQuote(target);
}

} // namespace LidGuardScripts
