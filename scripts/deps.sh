#!/usr/bin/env bash
# Installs the Debian packages a task needs, when missing:
#   deps.sh program   building and running the two programs (scripts/start.sh)
#   deps.sh tests     the above and what the test suite uses (scripts/test.sh)
#   deps.sh all       the above and the tools: screenshots, sanitizer and fuzz
#                     builds with clang (the default)
#   deps.sh bench     the programs the benchmarks measure us against (the peer
#                     crawlers, the web server they walk, libxml2's xmllint)
set -euo pipefail
scope="${1:-all}"
program=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libcurl4-openssl-dev libpcre2-dev libpugixml-dev libxlsxwriter-dev
  zlib1g-dev libssl-dev shared-mime-info libcpp-httplib-dev libsqlite3-dev libunistring-dev
  # Qt's own texts (file dialogs, standard buttons) in the interface language.
  qt6-translations-l10n
  # The build is configured with its tests (they are built by scripts/test.sh only).
  googletest libgtest-dev
)
tests=(nlohmann-json3-dev unzip media-types)
tools=(xvfb xdotool imagemagick clang libclang-rt-14-dev)
# bench: the peer crawlers and the web server they walk (bench/peer/), xmllint
# (libxml2-utils), the reference of the session-opening benchmark (bench/session/).
bench=(nginx-light wget2 httrack python3 libxml2-utils)
case "$scope" in
  program) packages=("${program[@]}") ;;
  tests) packages=("${program[@]}" "${tests[@]}") ;;
  all) packages=("${program[@]}" "${tests[@]}" "${tools[@]}") ;;
  bench) packages=("${bench[@]}") ;;
  *) echo "usage: $0 [program|tests|all|bench]" >&2; exit 2 ;;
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
