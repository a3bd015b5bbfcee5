#!/bin/sh
# Extracts the template again (po/kestro.pot) and merges every language's
# catalogue (po/LINGUAS) with it. Run from the top of the source tree.
set -eu
sh po/extract.sh po/kestro.pot
for language in $(cat po/LINGUAS); do
  if [ -f "po/$language.po" ]; then
    msgmerge --quiet --add-location=file --update --backup=none --previous "po/$language.po" po/kestro.pot
  else
    msginit --no-translator --locale="$language.UTF-8" -i po/kestro.pot -o "po/$language.po"
    sed -i "s/charset=ASCII/charset=UTF-8/" "po/$language.po"
  fi
done
