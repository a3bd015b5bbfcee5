#!/bin/sh
# Runs a command as on a desktop with a screen reader: on an X server and a
# session bus of its own, with the accessibility bus (AT-SPI) launched and Qt
# told to speak to it. Exits 77 (skipped) with the reason where one of them
# cannot start.
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-run-session >/dev/null 2>&1; then echo "skipped: no dbus-run-session (dbus-daemon)"; exit 77; fi
if [ ! -x "$launcher" ]; then echo "skipped: no $launcher (at-spi2-core)"; exit 77; fi
if ! command -v Xvfb >/dev/null 2>&1; then echo "skipped: no X server to run on (xvfb)"; exit 77; fi
exec dbus-run-session -- sh -c '
  launcher=$1
  shift
  "$launcher" --launch-immediately &
  bus=$!
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb=$!
  tries=0
  while [ ! -s "$display_file" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  if [ ! -s "$display_file" ]; then
    echo "skipped: the X server did not start"
    kill "$xvfb" "$bus" 2>/dev/null
    exit 77
  fi
  DISPLAY=":$(cat "$display_file")" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
  status=$?
  kill "$xvfb" "$bus" 2>/dev/null
  rm -f "$display_file"
  exit "$status"' sh "$launcher" "$@"
