#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages.
# As root, missing packages are installed with apt-get; otherwise the
# script names them and stops.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libcli11-dev libtomlplusplus-dev zlib1g-dev libzstd-dev
  tmux man-db locales less jq
  lz4 zstd time bc
  libcmark-dev libre2-dev libsqlite3-dev
  groff-base manpages info
  cups cups-daemon cups-client
  chromium nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The browser test's driver, puppeteer-core, from npm as its lock file pins
# it; it drives the system's chromium and never downloads a browser.
npm_packages() {
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/browser"
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  npm_packages
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  npm_packages
else
  echo "These packages are needed; install them as root:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
