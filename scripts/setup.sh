#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then configures
# and builds into ./build. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins
    libsqlite3-dev libjsoncpp-dev libhpdf-dev libpng-dev libjpeg-dev zlib1g-dev libminizip-dev
    libcurl4-openssl-dev libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    sqlite3 zip unzip file openssl python3 python3-xlrd python3-xlwt poppler-utils poppler-data qpdf
    libreoffice-calc-nogui
    fonts-dejavu-core fonts-wqy-zenhei
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
