#!/usr/bin/env bash
# Checks the line between the two libraries: no file under src/core includes a header under src/gui
# or a Qt Widgets header, and the main window's class is included only by the GUI shell and main.cpp.
# Checks the floors of the core: a folder includes only folders of lower floors (src/README.md).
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

# The floors of the core, from the ground up; folders of one floor don't include each other.
floors="platform=1 base=2 tracing=3 database=4 engine=5 pointfile=6 cloud=6 view=7 patient=8 report=9 app=10"
for dir in "$src"/core/*/; do
    name=$(basename "$dir")
    if [[ " $floors " != *" $name="* ]]; then
        echo "The core folder '$name' stands on no floor (add it to the floors here and in src/README.md)"
        status=1
    fi
done
if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/' "$src/core" --include='*.h' --include='*.cpp' |
    awk -v floors="$floors" -v root="$src/core/" '
        BEGIN { n = split(floors, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); floor[kv[1]] = kv[2] } }
        {
            file = substr($0, length(root) + 1); split(file, parts, "/"); from = parts[1]
            if (!match($0, /"core\/[^\/]+\//)) next
            to = substr($0, RSTART + 6, RLENGTH - 7)
            if (to == from || !(from in floor)) next
            if (!(to in floor) || floor[to] >= floor[from])
                printf "core/%s (floor %s) includes core/%s (floor %s): %s\n", from, floor[from], to, (to in floor) ? floor[to] : "none", file
        }'); [[ -n $hits ]]; then
    echo "An include runs up the floors of the core:"; echo "$hits"; status=1
fi
exit $status
