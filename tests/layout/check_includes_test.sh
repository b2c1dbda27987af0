#!/usr/bin/env bash
# The include check passes on the tree and fails on a copy with a planted window include or an
# include that runs up the floors of the core.
# Usage: check_includes_test.sh SRC_DIR QTWIDGETS_INCLUDE_DIR
set -uo pipefail
here=$(dirname "$0")
src=${1:?source folder}
widgets=${2:?QtWidgets header folder}

"$here/check_includes.sh" "$src" "$widgets" || { echo "FAIL: the tree itself does not pass"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
plant() { # name, line to plant into a copy of the tree, folder of the planted file
    rm -rf "$work/src" && cp -r "$src" "$work/src"
    mkdir -p "$work/src/$3"
    printf '%s\n' "$2" >>"$work/src/$3/Planted.cpp"
    if "$here/check_includes.sh" "$work/src" "$widgets" >/dev/null; then
        echo "FAIL: not caught: $1"; return 1
    fi
    echo "caught: $1"
}
failed=0
plant "GUI header in core" '#include "gui/shell/ChildFrame.h"' core/engine || failed=1
plant "Qt Widgets class header in core" '#include <QDialog>' core/app || failed=1
plant "Qt Widgets module path in core" '#include <QtWidgets/QWidget>' core/tracing || failed=1
plant "main window outside the shell" '#include "gui/shell/MainFrame.h"' gui/view || failed=1
plant "application object below the top floor" '#include "core/app/PlovitanApp.h"' core/engine || failed=1
plant "upward include between domain floors" '#include "core/view/ViewZoom.h"' core/database || failed=1
plant "two folders of one floor" '#include "core/cloud/CloudSession.h"' core/pointfile || failed=1
plant "a core folder on no floor" '#include "core/base/Lang.h"' core/extra || failed=1
exit $failed
