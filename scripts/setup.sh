#!/usr/bin/env bash
# Installs everything the project needs on Debian 12. Safe to run again: apt-get and npm skip what is there.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libqrencode-dev zbar-tools
  libx11-dev libxss-dev libfontconfig-dev fontconfig
  libarchive-dev libsodium-dev openssl
  fonts-noto-cjk fonts-dejavu-core
  python3 python3-fonttools python3-brotli python3-dbus python3-dbusmock python3-gi
  dbus dbus-daemon xvfb xauth x11-utils openbox xdotool
  qt6-wayland weston
  clang-format desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node.js may come from another source than Debian (its npm is then built in); only add Debian's when none is there.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
