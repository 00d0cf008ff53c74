#!/usr/bin/env bash
# Installs the Debian packages Orvanta needs, only those missing.
#   scripts/install-deps.sh          build and test packages
#   scripts/install-deps.sh --bench  also the peer tools the benchmarks compare against
set -euo pipefail

build_pkgs=(
    g++ cmake ninja-build ccache lld pkg-config make clang-format
    qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-charts-dev qt6-multimedia-dev
    libvips-dev libjpeg62-turbo-dev libheif-dev libde265-dev libraw-dev libexiv2-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    libssl-dev libplist-dev libgeonames-dev libicu-dev libnetcdf-dev gmt-gshhg-low
    fonts-material-design-icons-iconfont fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
)
# Used by tests: fixtures (short videos through ffmpeg), and real photographs
# (lomiri-wallpapers-16.04) and rendered artwork (ukui-wallpapers) for the image-feature
# calibration.
test_pkgs=(ffmpeg ukui-wallpapers lomiri-wallpapers-16.04)
bench_pkgs=(libimage-exiftool-perl jdupes rmlint libvips-tools openssl libglib2.0-bin)
# The blur scan's benchmark compares against ImageMagick's Laplacian.
bench_pkgs+=(imagemagick)

want=("${build_pkgs[@]}" "${test_pkgs[@]}")
if [[ "${1:-}" == "--bench" ]]; then
    want+=("${bench_pkgs[@]}")
fi

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
