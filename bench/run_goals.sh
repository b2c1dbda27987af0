#!/usr/bin/env bash
# Runs, one after the other in one go, the benchmarks that carry the program's goals, each beside
# its reference in the same run: the slider's release or step (median <= 16 ms, grey and colour, 20
# Mpixel), the view's memory (<= 2.5 x the decoded picture at 5, 20 and 80 Mpixel), opening 20 and
# 80 Mpixel pictures into a view (<= 2 x djpeg), the Save of a digitized 20 Mpixel view (<= 1.5 x
# stroking and writing the same picture), the Patient List's open and page moves over 100,000
# patients (<= 1.2 x the sqlite3 tool running the same statements), a 20,000-cell workbook (>= 5 x
# as fast as python3-xlwt), the import of a package of 20,000 entries (<= 2 x unzip and sync) and
# the PDF report (its values read back). Each benchmark reads back what it made. Exits non-zero when
# a benchmark failed or missed its goal ("GOAL MISSED" in its output).
#
#     bench/run_goals.sh [BUILD_DIR]
set -uo pipefail
build="${1:-$(dirname "$0")/../build}/bench"
status=0
run() {
    echo "== $*"
    "$build/$1" "${@:2}" --benchmark_counters_tabular=true || status=1
}
run bench_XrayViewBench --benchmark_filter='SliderReleaseOrStep|PeakMemory|OpenIntoView|SaveDigitizedView'
run bench_PatientListOpenBench
run bench_PatientBrowserBench
run bench_ExcelBench --benchmark_filter=Write
run bench_PackageImportBench
run bench_PdfReportBench
uptime
exit $status
