#!/bin/sh
# Runs the AT-SPI reader of the main window inside a session bus of its own,
# with the accessibility bus launched in it: atspi_session.sh <program> <reader>.
# Exits 77 (skipped) with the reason where the tools to start the bus are missing.
program="$1"
reader="$2"
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-run-session >/dev/null 2>&1; then echo "skipped: no dbus-run-session (dbus-daemon)"; exit 77; fi
if [ ! -x "$launcher" ]; then echo "skipped: no $launcher (at-spi2-core)"; exit 77; fi
if [ ! -x /usr/bin/python3 ]; then echo "skipped: no /usr/bin/python3"; exit 77; fi
exec dbus-run-session -- sh -c '
  "$1" --launch-immediately &
  bus=$!
  /usr/bin/python3 "$2" "$3"
  status=$?
  kill "$bus" 2>/dev/null
  exit "$status"' sh "$launcher" "$reader" "$program"
