#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) on the committed HEAD inside a new, minimal
# Debian 12 root, to show that the project's own scripts install everything a new machine
# lacks. Work that is not committed is not tested: the root gets a clone of HEAD.
# Usage: scripts/fresh-root-test.sh            (as root; not part of .ci/run)
#
# The first run bootstraps the root (debootstrap --variant=minbase bookworm, a few minutes)
# and keeps it; every run then works on a copy of it, so nothing installed by one run is seen
# by the next. Settings (environment):
#   VORNIC_FRESH_ROOT_CACHE    where the bootstrapped root is kept
#                              (default /var/cache/vornic-fresh-root; delete it to bootstrap anew)
#   VORNIC_FRESH_ROOT_SCRATCH  where each run's copy and the last run's log go
#                              (default /var/tmp/vornic-fresh-root)
#   VORNIC_FRESH_ROOT_MIRROR   Debian mirror for debootstrap (default: the one apt uses here)
#   VORNIC_FRESH_ROOT_TIMEOUT  limit for the test command (default 90m, as for CI)
#   VORNIC_FRESH_ROOT_KEEP=1   keep the run's root (unmounted) for a look; the next run removes it
# Exit status: the test command's (124 when it hit its time limit); 2 when not run as root;
# 3 when the root could not be made ready (debootstrap, copy, clone, mounts, apt).
set -euo pipefail

me=fresh-root-test
say() { echo "$me: $*"; }
err() { echo "$me: $*" >&2; }
setup_fail() {
  err "$*"
  echo "$me: FAIL (setup, before the test command ran)"
  exit 3
}

if [ "$(id -u)" -ne 0 ]; then
  err "must run as root: it bootstraps a Debian root, mounts /proc, /dev and /sys into it and" \
    "chroots there (try: sudo $0)"
  exit 2
fi

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
cache_dir=$(realpath -m "${VORNIC_FRESH_ROOT_CACHE:-/var/cache/vornic-fresh-root}")
scratch_dir=$(realpath -m "${VORNIC_FRESH_ROOT_SCRATCH:-/var/tmp/vornic-fresh-root}")
test_timeout=${VORNIC_FRESH_ROOT_TIMEOUT:-90m}
cached_root=$cache_dir/bookworm-minbase
clean_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
for d in "$cache_dir" "$scratch_dir"; do
  case $d in /|/bin|/boot|/dev|/etc|/home|/lib*|/proc|/root|/run|/sbin|/sys|/tmp|/usr|/var)
    setup_fail "refusing to use '$d' as a working directory: the script deletes what it makes there" ;;
  esac
done
mkdir -p "$cache_dir" "$scratch_dir"

# ---- mounts and deletion ------------------------------------------------------------------

# Mount points at or below $1, last mounted first, so that stacked and nested mounts come off
# in the right order. /proc/self/mounts writes spaces and the like as octal escapes.
mounts_under() {
  local dir=$1 m
  awk '{ print $2 }' /proc/self/mounts | tac | while IFS= read -r m; do
    m=$(printf '%b' "$m")
    case $m in "$dir"|"$dir"/*) printf '%s\n' "$m" ;; esac
  done
}

# Processes whose root directory is $1 or below it: left-overs of a test run (a server that
# did not stop) would keep its mounts busy.
pids_in_root() {
  local dir=$1 p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    case $r in "$dir"|"$dir"/*) echo "${p#/proc/}" ;; esac
  done
}

stop_pids_in_root() {
  local dir=$1 pids
  pids=$(pids_in_root "$dir")
  [ -n "$pids" ] || return 0
  err "stopping processes still running inside $dir: $(tr "\n" " " <<<"$pids")"
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 50); do
    [ -n "$(pids_in_root "$dir")" ] || return 0
    sleep 0.1
  done
  pids=$(pids_in_root "$dir")
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}

# Unmounts everything at or below $1; a busy mount is detached lazily, which takes it out of
# the tree at once even while something still uses it. True when nothing is left mounted.
unmount_under() {
  local dir=$1 m
  for _ in 1 2 3; do
    while IFS= read -r m; do
      [ -n "$m" ] || continue
      umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
    done < <(mounts_under "$dir")
    [ -z "$(mounts_under "$dir")" ] && return 0
  done
  return 1
}

# Deletes a root made by this script, never through live mounts: rm would otherwise walk into
# the host's /dev or /sys. --one-file-system guards against any mount this check missed.
remove_root() {
  local dir=$1
  [ -e "$dir" ] || return 0
  case $dir in "$cache_dir"/?*|"$scratch_dir"/?*) ;; *)
    err "refusing to delete '$dir': not inside $cache_dir or $scratch_dir"; return 1 ;;
  esac
  stop_pids_in_root "$dir"
  if ! unmount_under "$dir"; then
    err "refusing to delete $dir: still mounted there:"
    mounts_under "$dir" | sed 's/^/  /' >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

# ---- state of this run, undone on every exit ------------------------------------------------

run_root=""
mounted=()
test_pid=""
cleaned=""
# Unmounts what this run mounted, last first, then anything else below the root, and removes
# the root. Once after the test, and again (doing nothing by then) on exit.
release_root() {
  [ -n "$run_root" ] || return 0
  stop_pids_in_root "$run_root"
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null ||
      err "could not unmount ${mounted[i]}"
  done
  mounted=()
  if ! unmount_under "$run_root"; then
    err "still mounted under $run_root (left in place):"
    mounts_under "$run_root" | sed 's/^/  /' >&2
  elif [ "${VORNIC_FRESH_ROOT_KEEP:-}" = 1 ]; then
    say "kept the run's root (nothing mounted in it): $run_root"
  else
    remove_root "$run_root" || true
  fi
  run_root=""
}
cleanup() {
  local status=$?
  [ -z "$cleaned" ] || return 0
  cleaned=yes
  trap '' INT TERM
  if [ -n "$test_pid" ] && kill -0 "$test_pid" 2>/dev/null; then
    # timeout passes the signal on to the whole test command.
    kill -TERM "$test_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$test_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  release_root
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Mounts, and records it for cleanup before anything else can fail. Each mount is made private
# so that nothing mounted below it (devpts under the /dev bind) propagates back to the host.
do_mount() {
  local target=${*: -1}
  mount "$@" || setup_fail "could not mount $target (mount $*)"
  mounted+=("$target")
  mount --make-private "$target" 2>/dev/null || true
}

# ---- one run at a time, and what a killed run left -----------------------------------------

exec 9>"$scratch_dir/.lock"
flock -n 9 || setup_fail "another $me is running (it holds $scratch_dir/.lock)"
for stale in "$scratch_dir"/run.*; do
  [ -e "$stale" ] || continue
  say "removing the root a previous run left: $stale"
  remove_root "$stale" || setup_fail "could not remove $stale; unmount what is listed above and retry"
done

# ---- the cached root ------------------------------------------------------------------------

# debootstrap fetches with wget, which knows nothing of apt's configuration: give it apt's
# mirror and proxy, so it goes the way apt-get goes on this machine.
apt_mirror() {
  local uri release
  while read -r uri release; do
    [ "$release" = bookworm ] && { echo "${uri%/}"; return; }
  done < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' 2>/dev/null)
  echo http://deb.debian.org/debian
}
apt_proxy() {  # $1: http or https, $2: host
  local p="" host_p=""
  eval "$(apt-config shell p "Acquire::$1::Proxy" host_p "Acquire::$1::Proxy::$2")"
  [ -n "$host_p" ] && p=$host_p
  case $p in ""|DIRECT|false) ;; *) echo "$p" ;; esac
}

bootstrap() {
  command -v debootstrap >/dev/null || {
    say "installing debootstrap"
    DEBIAN_FRONTEND=noninteractive timeout 15m apt-get install -y -qq debootstrap ||
      { timeout 10m apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
          timeout 15m apt-get install -y -qq debootstrap; } ||
      setup_fail "could not install debootstrap with apt-get (see above)"
  }
  local mirror=${VORNIC_FRESH_ROOT_MIRROR:-$(apt_mirror)}
  local host=${mirror#*://}; host=${host%%/*}
  local scheme p
  for scheme in http https; do
    p=$(apt_proxy "$scheme" "$host")
    if [ -n "$p" ] && [ -z "$(printenv "${scheme}_proxy" || true)" ]; then
      export "${scheme}_proxy=$p"
      say "debootstrap uses apt's $scheme proxy $p"
    fi
  done
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  local keyopt=()
  [ -f "$keyring" ] && keyopt=(--keyring="$keyring")

  # Built beside its final place and renamed when complete, so a killed bootstrap never
  # leaves something that looks like a usable root.
  local tmp log started=$SECONDS
  tmp=$(mktemp -d "$cache_dir/bootstrap.XXXXXX")
  chmod 755 "$tmp"
  log=$cache_dir/bootstrap.log
  say "bootstrapping Debian 12 (minbase) from $mirror into $cached_root; log: $log"
  if ! timeout -k 1m 30m debootstrap --variant=minbase "${keyopt[@]}" bookworm "$tmp" "$mirror" \
      >"$log" 2>&1 </dev/null; then
    err "debootstrap failed; end of its output:"
    tail -n 25 "$log" | sed 's/^/  /' >&2
    if [ -f "$tmp/debootstrap/debootstrap.log" ]; then
      cp "$tmp/debootstrap/debootstrap.log" "$cache_dir/debootstrap-detail.log"
      err "end of its detailed log (kept as $cache_dir/debootstrap-detail.log):"
      tail -n 15 "$tmp/debootstrap/debootstrap.log" | sed 's/^/  /' >&2
    fi
    remove_root "$tmp" || true
    setup_fail "could not bootstrap the root from $mirror"
  fi
  # debootstrap mounts /proc and /sys inside the target while it works.
  unmount_under "$tmp" || setup_fail "debootstrap left mounts under $tmp"
  mv -T "$tmp" "$cached_root"
  say "bootstrap took $((SECONDS - started)) s"
}

exec 8>"$cache_dir/.lock"
flock -w 3600 8 || setup_fail "another $me has been bootstrapping for an hour ($cache_dir/.lock)"
for stale in "$cache_dir"/bootstrap.*/; do
  [ -d "$stale" ] || continue
  stale=${stale%/}
  say "removing an unfinished bootstrap: $stale"
  remove_root "$stale" || setup_fail "could not remove $stale; unmount what is listed above and retry"
done
if [ -d "$cached_root" ]; then
  say "reusing the bootstrapped root $cached_root"
else
  bootstrap
fi

# ---- this run's root ------------------------------------------------------------------------

started=$SECONDS
run_root=$(mktemp -d "$scratch_dir/run.XXXXXX")
rmdir "$run_root"
say "copying the root to $run_root"
timeout 20m cp -a --reflink=auto "$cached_root" "$run_root" ||
  setup_fail "could not copy $cached_root to $run_root"
# It is the root's /: mktemp's 0700 would lock out every user but root (apt's _apt among them).
chmod 755 "$run_root"
flock -u 8

say "cloning HEAD ${head:0:12} of $repo (uncommitted changes are not included)"
timeout 10m git clone --quiet --no-hardlinks --no-checkout "$repo" "$run_root/root/vornic" &&
  timeout 10m git -C "$run_root/root/vornic" checkout --quiet --detach "$head" ||
  setup_fail "could not clone $repo into the root"

# The root reaches the archive as the host does: the same sources and their keyrings, the same
# proxy and Release-date settings, the same name server.
etc=$run_root/etc
cp -L /etc/resolv.conf "$etc/resolv.conf" || setup_fail "could not copy /etc/resolv.conf"
host_sources=()
[ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list &&
  host_sources+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && host_sources+=("$f")
done
if [ ${#host_sources[@]} -gt 0 ]; then
  rm -f "$etc/apt/sources.list"
  mkdir -p "$etc/apt/sources.list.d"
  for f in "${host_sources[@]}"; do cp "$f" "$run_root$f"; done
  for k in $(sed -nE 's/^[[:space:]]*Signed-By:[[:space:]]*(\/[^[:space:]]+).*/\1/p;
                     s/.*signed-by=(\/[^] ,]+).*/\1/p' "${host_sources[@]}" | sort -u); do
    [ -f "$k" ] && [ ! -e "$run_root$k" ] && install -D -m 644 "$k" "$run_root$k"
  done
fi
for d in /etc/apt/trusted.gpg.d /etc/apt/keyrings; do
  [ -d "$d" ] && mkdir -p "$run_root$d" && cp -an "$d/." "$run_root$d/"
done
apt-config dump 2>/dev/null |
  grep -E '^Acquire::(https?::Proxy|Check-Valid-Until|Check-Date)' >"$etc/apt/apt.conf.d/90host" || true
# As in any chroot: packages must not start their daemons here. The tests start the servers
# they need themselves, and a daemon left running would keep the root busy.
printf '#!/bin/sh\nexit 101\n' >"$run_root/usr/sbin/policy-rc.d"
chmod 755 "$run_root/usr/sbin/policy-rc.d"

# A fresh devpts and /dev/shm: JACK keeps its server registry in /dev/shm, and the host's must
# be neither used nor filled by the run.
do_mount -t proc proc "$run_root/proc"
do_mount -t sysfs sysfs "$run_root/sys"
do_mount --bind /dev "$run_root/dev"
do_mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$run_root/dev/pts"
do_mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$run_root/dev/shm"

say "checking that apt-get reaches the archive from inside the root"
if ! out=$(timeout -k 30s 10m env -i PATH="$clean_path" HOME=/root chroot "$run_root" \
    apt-get update -q 2>&1 </dev/null 9>&- 8>&-) ||
    grep -qE '^(W|E): (Failed|Some index files failed)' <<<"$out"; then
  err "apt-get update fails inside the root; its output:"
  sed 's/^/  /' <<<"$out" >&2
  setup_fail "apt-get does not work inside the root (it has the host's apt sources, keyrings," \
    "proxy settings and /etc/resolv.conf)"
fi
say "ready after $((SECONDS - started)) s"

# ---- the test command -----------------------------------------------------------------------

log=$scratch_dir/last-run.log
say "running scripts/test.sh inside the root (limit $test_timeout); output also in $log"
echo "=================================================================================="
test_started=$SECONDS
# In the background, so that a signal to this script is handled at once (cleanup stops it);
# the lock descriptors are closed so a left-over process cannot hold them.
env -i PATH="$clean_path" HOME=/root \
  timeout -k 1m "$test_timeout" chroot "$run_root" bash -c 'cd /root/vornic && scripts/test.sh' \
  </dev/null >"$log" 2>&1 9>&- 8>&- &
test_pid=$!
tail -n +1 -f --pid="$test_pid" "$log" &
tail_pid=$!
status=0
wait "$test_pid" || status=$?
test_pid=""
wait "$tail_pid" 2>/dev/null || true
elapsed=$((SECONDS - test_started))
total=$((SECONDS - started))

echo "=================================================================================="
# Before the verdict, so that it stays the last line.
release_root
say "summary of $log:"
grep -E '^== |% tests passed|^The following tests FAILED|^[[:space:]]+[0-9]+ - |^install-deps:' \
  "$log" | tail -n 40 | sed 's/^/  /' || true
if [ "$status" -eq 0 ]; then
  say "PASS ($elapsed s for the test command, $total s in all)"
elif [ "$status" -eq 124 ]; then
  say "FAIL (the test command hit its limit of $test_timeout, after $elapsed s)"
else
  say "FAIL (the test command exited with status $status after $elapsed s; $total s in all)"
fi
exit "$status"
