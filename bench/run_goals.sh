#!/usr/bin/env bash
# Runs, one after the other in one go, the benchmarks that carry the view's and the browser's goals
# and the report bench that checks its own output: the slider's release or step (median <= 16 ms,
# grey and colour, 20 Mpixel), the view's memory (<= 2.5 x the decoded picture at 5, 20 and 80
# Mpixel), the browser's page moves (<= 1.2 x the sqlite3 tool running the same statements) and the
# PDF report (its values read back). Exits non-zero when a benchmark failed.
#
#     bench/run_goals.sh [BUILD_DIR]
set -uo pipefail
build="${1:-$(dirname "$0")/../build}/bench"
status=0
run() {
    echo "== $*"
    "$build/$1" "${@:2}" --benchmark_counters_tabular=true || status=1
}
run bench_XrayViewBench --benchmark_filter='SliderReleaseOrStep|PeakMemory'
run bench_PatientBrowserBench
run bench_PdfReportBench
exit $status
