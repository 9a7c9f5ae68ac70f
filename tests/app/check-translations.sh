#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text the program marks for translation has a German one. The sources are read as
# Qt's lupdate reads them, into a copy of the German catalogue; an entry lupdate leaves
# unfinished (a new text, or one nobody translated) fails, and is named.
# Usage: check-translations.sh LUPDATE SOURCE_DIR
set -u
lupdate=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/app/translations/Glazewright_de.ts" "$work/de.ts" || exit 1
folders=()
for folder in app assets assetsview checks compare document editor exchange graph graphview inspector model preview previewrender previewview properties propertykit support workspace workspaceview; do
    folders+=("$source/$folder")
done
if ! "$lupdate" -silent -locations none "${folders[@]}" -ts "$work/de.ts" >"$work/log" 2>&1; then
    cat "$work/log"
    exit 1
fi
# The source of each message whose translation is unfinished, with its context.
missing=$(awk '
    /<name>/ { sub(/.*<name>/, ""); sub(/<\/name>.*/, ""); context = $0 }
    /<source>/ { text = $0; sub(/.*<source>/, "", text); sub(/<\/source>.*/, "", text) }
    /<translation type="unfinished"/ { print context ": " text }
' "$work/de.ts")
if [ -n "$missing" ]; then
    echo "Texts without a German translation (add them to app/translations/Glazewright_de.ts):"
    echo "$missing"
    exit 1
fi
count=$(grep -c "<source>" "$work/de.ts")
echo "All $count texts have a German translation."
