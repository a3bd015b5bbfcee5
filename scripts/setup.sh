#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs the build tools and Qt 6 from
# Debian's archive when they are missing, then configures and builds in build/.
# With --packages-only it stops after the packages (for builds in other folders).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(g++ cmake make pkg-config qt6-base-dev qt6-serialport-dev libgl-dev
          libbenchmark-dev fonts-liberation2 libqt6svg6 dpkg-dev locales
          lintian appstream desktop-file-utils man-db gettext qt6-translations-l10n
          xvfb dbus-daemon dbus-bin at-spi2-core python3-pyatspi python3-gi
          orca speech-dispatcher openbox xdotool iproute2 nftables
          libavahi-client-dev avahi-daemon mount
          libminiupnpc-dev libnatpmp-dev miniupnpd-nftables miniupnpc natpmp-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -q
  # The router daemon (miniupnpd) and avahi-daemon are for the tests' network
  # labs only, where they run inside network namespaces of their own: their
  # packages must not start them on this machine's own network. Where no
  # policy-rc.d stops services from starting on install, one that does (exit
  # 101) stands for the install.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--packages-only" ]; then exit 0; fi

jobs="$(nproc 2>/dev/null || echo 2)"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$root/build" -j"$jobs" "$@"
