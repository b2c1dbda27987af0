#!/usr/bin/env bash
# Seeded mutation run of the point-file reader under AddressSanitizer and UndefinedBehaviorSanitizer:
# builds the fuzz target with clang in build-fuzz/ and runs libFuzzer for RUNS inputs (default
# 100000) from the committed point files. Run by hand, never by ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}
build=${ZEVRA_FUZZ_BUILD:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZEVRA_BUILD_FUZZ=ON -DZEVRA_BUILD_TESTS=OFF -DZEVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_point_file_read
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fixtures/pt_*.pt "$corpus"/
"$build/fuzz/fuzz_point_file_read" -runs="$runs" -seed=1 -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 "$corpus"
