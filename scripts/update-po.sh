#!/usr/bin/env bash
# Remakes the catalog template po/barrowdeep.pot from every text the player reads, and brings
# each translation po/LL.po (the languages of po/LINGUAS) up to date with it (msgmerge: a text
# that changed is marked fuzzy and shows in English until a translator has looked at it):
#
#   scripts/update-po.sh            # after the default build (it runs its barrowdeep-tool)
#   msgfmt --statistics -o /dev/null po/de.po     # how much is translated
#
# The texts come from the code (marked tr("..."), trc("context", "..."), trn("one", "many", n), tx("...") and txc("context", "...") for tables;
# see game/language.h), the level sources (each title and note in the context "level NN"), the
# desktop entry and the metainfo.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tool="${BD_TOOL:-build/default/barrowdeep-tool}"
[ -x "$tool" ] || { echo "update-po: build the game first (no $tool)" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
common=(--from-code=UTF-8 --package-name=barrowdeep --msgid-bugs-address=barrowdeep@users.example
        --copyright-holder="The Barrowdeep developers" --sort-by-file)
parts=()

# The desktop entry and the metainfo (first: the template takes its header from the first part).
xgettext "${common[@]}" --language=Desktop --keyword= --keyword=Name --keyword=GenericName \
  --keyword=Comment --keyword=Keywords packaging/linux/barrowdeep.desktop.in -o "$tmp/desktop.pot"
xgettext "${common[@]}" --its=/usr/share/gettext/its/metainfo.its \
  packaging/linux/barrowdeep.metainfo.xml.in -o "$tmp/metainfo.pot"
parts+=("$tmp/desktop.pot" "$tmp/metainfo.pot")
# The code.
git ls-files -- '*.cpp' '*.h' | xargs grep -l -E '\b(tr[cn]?|txc?)\("' > "$tmp/files" || true
if [ -s "$tmp/files" ]; then
  xgettext "${common[@]}" --force-po --language=C++ --keyword= --keyword=tr --keyword=tx --keyword=txc:1c,2 --keyword=trc:1c,2 --keyword=trn:1,2 \
    --add-comments=TRANSLATORS: --files-from="$tmp/files" -o "$tmp/code.pot"
  parts+=("$tmp/code.pot")
fi
# The levels.
"$tool" level-text --dir data/levels --pot --out "$tmp/levels.pot"
parts+=("$tmp/levels.pot")

msgcat --use-first --sort-by-file "${parts[@]}" -o "$tmp/all.pot"
# The template's date changes at every run; keep the old file when nothing else did.
if [ -f po/barrowdeep.pot ] && diff -q <(grep -v '^"POT-Creation-Date' po/barrowdeep.pot) \
                                      <(grep -v '^"POT-Creation-Date' "$tmp/all.pot") >/dev/null; then
  :
else
  cp "$tmp/all.pot" po/barrowdeep.pot
fi
for lang in $(grep -v '^#' po/LINGUAS); do
  if [ -f "po/$lang.po" ]; then
    msgmerge --quiet --update --backup=none --previous "po/$lang.po" po/barrowdeep.pot
  else
    msginit --no-translator --locale="$lang" --input=po/barrowdeep.pot --output-file="po/$lang.po"
  fi
  printf '%s: ' "$lang"; msgfmt --statistics -o /dev/null "po/$lang.po"
done
