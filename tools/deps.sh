#!/usr/bin/env bash
# Installs the Debian 12 packages that vibspec needs, when missing.
#   tools/deps.sh run    what building and running the program needs
#                        (300 packages, about 230 MB to download on a minimal system)
#   tools/deps.sh test   that, plus what the tests, benchmarks, sanitizers and fuzzing need
#                        (73 packages more, about 120 MB, before appstream and groff-base);
#                        then, if it can, gausssum, the peer that the Raman intensities are
#                        checked against (80 more, about 82 MB): where it cannot be installed
#                        that one test skips and says so, and nothing else depends on it
set -euo pipefail
what=${1:-run}
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev
          fonts-dejavu-core fonts-dejavu-extra)
case "$what" in
  run)
    # Without a display the program runs under a virtual X server.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then packages+=(xvfb xauth); fi ;;
  test)
    packages+=(xvfb xauth libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
               desktop-file-utils appstream groff-base dpkg-dev file) ;;
  *) echo "usage: tools/deps.sh run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" != 0 ]; then
    echo "Installing ${missing[*]} needs root; using sudo." >&2
    sudo=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi
if [ "$what" = test ] && ! dpkg -s gausssum >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" != 0 ] && sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  { $sudo apt-get update -q && $sudo apt-get install -y -q gausssum; } ||
    echo "gausssum could not be installed: the Raman intensity check against it will skip." >&2
fi
