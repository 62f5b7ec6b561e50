#!/usr/bin/env bash
# Installs the Debian packages a task needs, when missing:
#   deps.sh program   building and running the two programs (scripts/start.sh)
#   deps.sh tests     the above and what the test suite uses (scripts/test.sh)
#   deps.sh all       the above and the tools: screenshots, sanitizer and fuzz
#                     builds with clang (the default)
set -euo pipefail
scope="${1:-all}"
program=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libcurl4-openssl-dev libpcre2-dev libpugixml-dev libxlsxwriter-dev
  zlib1g-dev libssl-dev shared-mime-info libcpp-httplib-dev libsqlite3-dev libunistring-dev
  # The build is configured with its tests (they are built by scripts/test.sh only).
  googletest libgtest-dev
)
tests=(nlohmann-json3-dev unzip media-types)
tools=(xvfb xdotool imagemagick clang libclang-rt-14-dev)
case "$scope" in
  program) packages=("${program[@]}") ;;
  tests) packages=("${program[@]}" "${tests[@]}") ;;
  all) packages=("${program[@]}" "${tests[@]}" "${tools[@]}") ;;
  *) echo "usage: $0 [program|tests|all]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
