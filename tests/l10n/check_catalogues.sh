#!/bin/bash
# The catalogues against the sources: the template po/kestro.pot holds exactly
# the texts the sources mark today; every shipped language (po/LINGUAS)
# translates every one of them, none fuzzy, its placeholders matching
# (msgfmt --check); and no text a player sees is left unmarked
# (find_unmarked.py). Usage: check_catalogues.sh <source dir>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
cd "$1"
status=0
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sh po/extract.sh "$tmp/kestro.pot"
if ! diff -u --label po/kestro.pot --label extracted \
       <(grep -v '^"POT-Creation-Date:' po/kestro.pot) <(grep -v '^"POT-Creation-Date:' "$tmp/kestro.pot") \
       > "$tmp/pot.diff" 2>&1; then
  echo "FAIL: po/kestro.pot is out of date; run: cmake --build <build dir> --target update-po"
  head -40 "$tmp/pot.diff"
  status=1
fi

for language in $(cat po/LINGUAS); do
  po="po/$language.po"
  if ! msgfmt --check --check-accelerators='&' -o /dev/null "$po"; then
    echo "FAIL: $po does not pass msgfmt --check"
    status=1
  fi
  if ! msgcmp "$po" po/kestro.pot; then
    echo "FAIL: $po leaves texts of po/kestro.pot untranslated or lacks them"
    status=1
  fi
  fuzzy="$(msgattrib --only-fuzzy --no-obsolete "$po" | grep -c '^msgid ' || true)"
  untranslated="$(msgattrib --untranslated --no-obsolete "$po" | grep -c '^msgid ' || true)"
  if [ "$fuzzy" != 0 ] || [ "$untranslated" != 0 ]; then
    echo "FAIL: $po has $fuzzy fuzzy and $untranslated untranslated entries"
    status=1
  fi
  printf '%s: ' "$language"; msgfmt --statistics -o /dev/null "$po" 2>&1
done

python3 "$here/find_unmarked.py" src || status=1
python3 "$here/check_accelerators.py" po || status=1
exit $status
