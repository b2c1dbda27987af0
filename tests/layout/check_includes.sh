#!/usr/bin/env bash
# Checks the line between the two libraries: no file under src/core includes a header under src/gui
# or a Qt Widgets header, and the main window's class is included only by the GUI shell and main.cpp.
# Usage: check_includes.sh SRC_DIR QTWIDGETS_INCLUDE_DIR
set -uo pipefail
src=${1:?source folder}
widgets=${2:?QtWidgets header folder}
[[ -d $src/core && -d $widgets ]] || { echo "check_includes: missing $src/core or $widgets" >&2; exit 2; }

status=0
# Every header Qt Widgets installs, as an alternation of exact names.
names=$(find "$widgets" -maxdepth 1 -type f -printf '%f\n' | sed 's/[.]/[.]/g' | paste -sd'|')
[[ -n $names ]] || { echo "check_includes: no header in $widgets" >&2; exit 2; }

core_files=$(find "$src/core" -type f \( -name '*.h' -o -name '*.cpp' \))
if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"gui/' $core_files); then
    echo "A core file includes a header of the window library:"; echo "$hits"; status=1
fi
if hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets(/[^>]*)?|($names))>" $core_files); then
    echo "A core file includes a Qt Widgets header:"; echo "$hits"; status=1
fi
outside=$(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) ! -path "$src/gui/shell/*" ! -path "$src/main.cpp")
if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"gui/shell/MainFrame[.]h"' $outside); then
    echo "Only the shell and main.cpp may include the main window's class:"; echo "$hits"; status=1
fi
exit $status
