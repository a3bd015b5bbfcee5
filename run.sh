#!/usr/bin/env bash
# Sets up this machine if needed, builds Kestro and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" --target kestro
exec "$root/build/src/kestro"
