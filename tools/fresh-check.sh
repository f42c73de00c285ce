#!/usr/bin/env bash
# Tries vibspec as a new user would. On a freshly made minimal Debian 12 system (debootstrap,
# variant minbase, plus git) it clones the repository with nothing beside it and runs the
# README's two commands: tools/run.sh until the window shows (seen by a screenshot of the virtual
# X server it starts), then tools/test.sh. Then it builds the .deb as the README says, installs it
# with apt-get into a second fresh system and runs vibspec-cli and the window there. At the end it
# prints how long each step took.
#
# Needs root, debootstrap, git, xwd and xwininfo (x11-apps, x11-utils), a few GB in /var/tmp and
# the network to the Debian archive that this machine's apt uses (nothing else is fetched).
#
# Usage: tools/fresh-check.sh [--ref BRANCH] [--skip-tests] [--keep]
#   --ref BRANCH   the branch or tag to clone (default main)
#   --skip-tests   leave out tools/test.sh (the slowest step)
#   --keep         keep both systems for a look afterwards (their mounts are still undone)
set -euo pipefail

ref=main
run_tests=1
keep=0
while (($#)); do
  case $1 in
    --ref)
      ref=${2:?--ref needs a branch}
      shift 2
      ;;
    --skip-tests)
      run_tests=0
      shift
      ;;
    --keep)
      keep=1
      shift
      ;;
    *)
      echo "usage: $0 [--ref BRANCH] [--skip-tests] [--keep]" >&2
      exit 2
      ;;
  esac
done

[ "$(id -u)" = 0 ] || {
  echo "fresh-check: needs root (debootstrap, chroot and mounts)" >&2
  exit 2
}
for tool in debootstrap git xwd xwininfo chroot mount findmnt; do
  command -v "$tool" >/dev/null || {
    echo "fresh-check: $tool is missing (apt-get install debootstrap git x11-apps x11-utils)" >&2
    exit 2
  }
done

repo=$(git -C "$(dirname "$0")" rev-parse --path-format=absolute --git-common-dir)
git -C "$repo" rev-parse --verify -q "$ref^{commit}" >/dev/null || {
  echo "fresh-check: no branch or tag '$ref' in $repo" >&2
  exit 2
}

# The mirror for a Debian suite, taken from this machine's apt sources (deb822 and one-line).
mirror_for() {
  local suite=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" 'BEGIN { RS = "" }
      {
        types = ""; uris = ""; suites = ""
        n = split($0, line, "\n")
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^Types:/) types = " " substr(line[i], 7) " "
          if (line[i] ~ /^URIs:/) uris = substr(line[i], 6)
          if (line[i] ~ /^Suites:/) suites = " " substr(line[i], 8) " "
        }
        gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
        if (types ~ / deb / && suites ~ (" " suite " ")) { split(uris, u, " "); print u[1]; exit }
      }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '$1 == "deb" {
        i = 2
        if ($i ~ /^\[/) while ($i !~ /\]$/) i++
        if ($i ~ /^\[/ || $i ~ /\]$/) i++
        if ($(i + 1) == suite) { print $i; exit }
      }' "$f"
  done
}
mirror=$(mirror_for bookworm | head -n 1)
security=$(mirror_for bookworm-security | head -n 1)
[ -n "$mirror" ] || {
  echo "fresh-check: no Debian 12 (bookworm) archive in this machine's apt sources" >&2
  exit 2
}

work=$(mktemp -d /var/tmp/vibspec-fresh.XXXXXX)
logs=$work/logs
sys1=$work/build-system
sys2=$work/install-system
mkdir -p "$logs"
summary=()
current=""
started=$SECONDS
background=""

elapsed() {
  local s=$((SECONDS - $1))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# Every process whose root is inside one of the systems was started by this script.
stop_processes_in() {
  local root=$1 p r signal
  for signal in TERM KILL; do
    for p in /proc/[0-9]*; do
      r=$(readlink "$p/root" 2>/dev/null) || continue
      case $r in "$root" | "$root"/*) kill "-$signal" "${p#/proc/}" 2>/dev/null || true ;; esac
    done
    [ "$signal" = KILL ] || sleep 2
  done
}

cleanup() {
  local status=$? root m
  trap - EXIT INT TERM
  if [ -n "$background" ]; then kill -- "-$background" 2>/dev/null || true; fi
  for root in "$sys1" "$sys2"; do [ -d "$root" ] && stop_processes_in "$root"; done
  # Deepest first; the bind mounts are slaves, so nothing propagates back to this machine.
  for m in $(findmnt -rn -o TARGET | grep -F "$work/" | sort -r); do
    umount -R "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  echo
  echo "fresh-check summary (clone of '$ref'${commit:+ at $commit}):"
  printf '%s\n' "${summary[@]}"
  if ((status == 0)); then
    printf '  %-66s %8s\n' "total" "$(elapsed "$started")"
    echo "PASSED. Logs and screenshots: $logs"
  else
    printf '  %-66s %8s  FAILED\n' "$current" "$(elapsed "$step_start")"
    echo "FAILED (exit $status). Logs and screenshots: $logs"
  fi
  if findmnt -rn -o TARGET | grep -qF "$work/"; then
    echo "fresh-check: mounts under $work remain; not removing the systems" >&2
  elif ((keep)); then
    echo "Kept the systems: $sys1 $sys2"
  else
    echo "Removing the systems..."
    rm -rf --one-file-system "$sys1" "$sys2"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step_start=$SECONDS
begin() {
  current=$1
  step_start=$SECONDS
  echo "== $current"
}
done_step() {
  summary+=("$(printf '  %-66s %8s  ok' "$current" "$(elapsed "$step_start")")")
}

# A command inside a system, in a clean environment like a new login's.
in_system() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# Runs a step's command with its output in a log; on failure shows the log's end.
logged() {
  local log=$logs/$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "(whole log: $log)" >&2
    return 1
  fi
}

mount_system() {
  local root=$1 dir
  mount -t proc proc "$root/proc"
  for dir in dev sys; do
    mount --rbind "/$dir" "$root/$dir"
    mount --make-rslave "$root/$dir"
  done
  # Services started by package scripts would outlive the steps: a chroot starts none.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  # The systems share this machine's network, where X servers also listen on abstract sockets,
  # so xvfb-run -a inside must not pick a display that is busy out here or in another check:
  # every number below a free one picked at random from 200..699 is marked as taken.
  local n base=$((200 + RANDOM % 500))
  while grep -qE "@/tmp/\.X11-unix/X$base( |\$)" /proc/net/unix; do base=$((base + 1)); done
  for ((n = 0; n < base; n++)); do echo "reserved by fresh-check" >"$root/tmp/.X$n-lock"; done
}

# Waits until a top-level window whose name contains title shows on the virtual X server inside
# root, then saves a screenshot of the whole screen. Fails when pid ends first or after timeout.
wait_for_window() {
  local root=$1 title=$2 shot=$3 pid=$4 timeout=$5 deadline=$((SECONDS + $5)) p r args
  local display auth
  while ((SECONDS < deadline)); do
    kill -0 "$pid" 2>/dev/null || {
      echo "fresh-check: the program ended before its window showed" >&2
      return 1
    }
    for p in /proc/[0-9]*; do
      [ "$(cat "$p/comm" 2>/dev/null)" = Xvfb ] || continue
      r=$(readlink "$p/root" 2>/dev/null) || continue
      [ "$r" = "$root" ] || continue
      mapfile -d '' -t args <"$p/cmdline"
      display="" auth=""
      for ((i = 0; i < ${#args[@]}; i++)); do
        [[ ${args[i]} =~ ^:[0-9]+$ ]] && display=${args[i]}
        [ "${args[i]}" = -auth ] && auth=$root${args[i + 1]}
      done
      [ -n "$display" ] || continue
      if DISPLAY=$display XAUTHORITY=$auth xwininfo -root -tree 2>/dev/null |
        grep -F "\"$title" >/dev/null; then
        DISPLAY=$display XAUTHORITY=$auth xwininfo -root -tree | grep -F "\"$title"
        DISPLAY=$display XAUTHORITY=$auth xwd -root -silent >"$shot"
        [ -s "$shot" ]
        echo "window shown on $display; screenshot $shot"
        return 0
      fi
    done
    sleep 5
  done
  echo "fresh-check: no window '$title' after ${timeout}s" >&2
  return 1
}

# Starts a command inside root in its own session (so that it can be stopped as a whole).
start_in_system() {
  local root=$1 log=$2
  shift 2
  setsid chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" >"$log" 2>&1 &
  background=$!
}

stop_background() {
  kill -- "-$background" 2>/dev/null || true
  wait "$background" 2>/dev/null || true
  background=""
}

title="Spectrum Simulation with Two Computed Vibrational Data"

begin "debootstrap Debian 12 minbase + git ($mirror)"
logged debootstrap.log debootstrap --variant=minbase --include=git bookworm "$sys1" "$mirror"
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -z "$security" ] || echo "deb $security bookworm-security main"
} >"$sys1/etc/apt/sources.list"
# The second system is a copy of the untouched first one.
cp -a "$sys1" "$sys2"
done_step

begin "git clone of '$ref', nothing beside it"
mount_system "$sys1"
mkdir "$sys1/mnt/repo.git"
mount --bind -o ro "$repo" "$sys1/mnt/repo.git"
logged clone.log in_system "$sys1" git clone --no-local --branch "$ref" /mnt/repo.git \
  /root/vibspec
umount "$sys1/mnt/repo.git"
rmdir "$sys1/mnt/repo.git"
commit=$(in_system "$sys1" git -C /root/vibspec rev-parse --short HEAD)
done_step

begin "tools/run.sh until the window shows"
start_in_system "$sys1" "$logs/run.log" /bin/bash -c 'cd /root/vibspec && exec tools/run.sh'
if ! wait_for_window "$sys1" "$title" "$logs/run-window.xwd" "$background" 7200; then
  tail -n 40 "$logs/run.log" >&2
  exit 1
fi
stop_background
done_step

if ((run_tests)); then
  begin "tools/test.sh"
  logged test.log in_system "$sys1" /bin/bash -c 'cd /root/vibspec && tools/test.sh'
  grep -iE "skipped|passed|failed" "$logs/test.log" | tail -n 5
  done_step
fi

begin "build the .deb (Release, as the README says)"
logged deb.log in_system "$sys1" /bin/bash -ec '
  cd /root/vibspec
  apt-get install -y -q dpkg-dev file
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build build-rel
  cd build-rel && cpack -G DEB'
deb=$(find "$sys1/root/vibspec/build-rel" -maxdepth 1 -name 'vibspec_*.deb' | head -n 1)
[ -n "$deb" ] || {
  echo "fresh-check: cpack made no vibspec_*.deb" >&2
  exit 1
}
cp "$deb" "$logs/"
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1)"
# A fixture of ours for the batch command, or a tiny Gaussian-style output when there is none.
fixture=$(find "$sys1/root/vibspec/tests/data" -maxdepth 1 -name '*.out' 2>/dev/null |
  sort | head -n 1)
mount_system "$sys2"
expected=""
if [ -n "$fixture" ]; then
  cp "$fixture" "$sys2/root/"
  expected=$(dirname "$fixture")/expected/$(basename "$fixture").ir.tsv
  [ -f "$expected" ] || expected=""
  fixture=/root/$(basename "$fixture")
else
  fixture=/root/water.out
  cat >"$sys2$fixture" <<'EOF'
 Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering
 activities (A**4/AMU), depolarization ratios for plane and unpolarized
 incident light, reduced masses (AMU), force constants (mDyne/A),
 and normal coordinates:
                      1                      2                      3
                     A1                     A1                     B2
 Frequencies --   1639.3523              3813.6802              3921.0459
 Red. masses --      1.0823                 1.0453                 1.0816
 Frc consts  --      1.7137                 8.9575                 9.7975
 IR Inten    --     75.9234                 3.1236                45.5891
EOF
fi
cp "$deb" "$sys2/root/"
done_step

begin "apt-get install ./$(basename "$deb") on a second fresh system"
logged install.log in_system "$sys2" /bin/bash -ec "
  cd /root
  apt-get update -q
  apt-get install -y -q ./$(basename "$deb")
  dpkg -L vibspec"
grep -E '^/usr/(bin|share/(applications|icons|man))/.*[^/]$' "$logs/install.log" || true
done_step

begin "vibspec-cli --help and table --kind ir $(basename "$fixture")"
logged cli-help.log in_system "$sys2" vibspec-cli --help
grep -q "vibspec-cli table" "$logs/cli-help.log"
logged cli-table.log in_system "$sys2" vibspec-cli table --kind ir "$fixture"
echo "$(wc -l <"$logs/cli-table.log") rows; the first two:"
head -n 2 "$logs/cli-table.log"
if [ -n "$expected" ]; then
  cmp "$logs/cli-table.log" "$expected"
  echo "the same as tests/data/expected/$(basename "$expected")"
fi
done_step

begin "the installed window under xvfb-run"
logged xvfb.log in_system "$sys2" apt-get install -y -q xvfb xauth
start_in_system "$sys2" "$logs/window.log" xvfb-run -a vibspec
if ! wait_for_window "$sys2" "$title" "$logs/installed-window.xwd" "$background" 300; then
  tail -n 40 "$logs/window.log" >&2
  exit 1
fi
stop_background
done_step
