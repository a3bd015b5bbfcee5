#!/usr/bin/env bash
# Sets up this machine if needed, builds everything and runs the whole suite.
# GUI tests run on Qt's offscreen platform, so no display is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)"
