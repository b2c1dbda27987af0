#!/usr/bin/env bash
# Sets up, builds and starts the program on a fresh data folder (./run-data), with the local test
# cloud service on loopback when it has been built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

DATA="$PWD/run-data"
mkdir -p "$DATA/home" "$DATA/service"
export HOME="$DATA/home"
export XDG_DATA_HOME="$DATA/home/.local/share"
export XDG_CONFIG_HOME="$DATA/home/.config"

SERVICE=build/tests/service/zevra_test_service
if [[ -x $SERVICE ]]; then
    "$SERVICE" --data "$DATA/service" &
    SERVICE_PID=$!
    trap 'kill $SERVICE_PID 2>/dev/null || true' EXIT
fi
build/zevra "$@"
