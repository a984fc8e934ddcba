#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Installs only what is
# missing, so a warm machine pays one dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config python3
  # libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev nlohmann-json3-dev libfmt-dev
  libpcre2-dev libicu-dev libsodium-dev libcurl4-openssl-dev libarchive-dev
  # the public root certificates built into the HTTP client
  ca-certificates
  # the page API: its bundler and the TypeScript compiler that checks its declarations
  esbuild node-typescript
  # tests and benchmarks (libssl-dev: the local TLS servers; curl: the download benchmark)
  libgtest-dev libgmock-dev libbenchmark-dev nodejs minisign libssl-dev curl
  # a display for the real window: X server, window manager, session bus, X tools, screenshots
  xvfb xauth openbox dbus x11-utils xdotool wmctrl imagemagick
  # installation: icons drawn from the vector source, the desktop-entry and metadata validators
  librsvg2-bin desktop-file-utils appstream file
  # the fuzz targets: clang with libFuzzer and the sanitizers' runtime, zlib for the tar target
  clang-19 libclang-rt-19-dev zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
