#!/bin/sh
# Writes the template of every translatable text to $1: the sources' texts
# marked with Tr/TrN/QTr/QTrN/N_ (game/translation.h), the menu entry's and the
# AppStream entry's. Run from the top of the source tree.
# Places are given by file alone, so that moving a line does not change it.
set -eu
out="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$tmp/files"
xgettext --force-po --language=C++ --from-code=UTF-8 --qt --keyword= \
  --keyword=Tr --keyword=TrN:1,2 --keyword=QTr --keyword=QTrN:1,2 --keyword=N_ \
  --add-comments=TRANSLATORS: --add-location=file --sort-by-file --files-from="$tmp/files" \
  --package-name=Kestro --package-version="$(sed -n 's/^project(Kestro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" \
  --msgid-bugs-address=kestro@example.org --copyright-holder="The Kestro developers" \
  -o "$tmp/code.pot"
xgettext --add-location=file --language=Desktop -o "$tmp/desktop.pot" desktop/org.example.kestro.desktop
xgettext --add-location=file -o "$tmp/metainfo.pot" desktop/org.example.kestro.metainfo.xml
msgcat --add-location=file --use-first "$tmp/code.pot" "$tmp/desktop.pot" "$tmp/metainfo.pot" -o "$out"
