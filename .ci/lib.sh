# Shared by .ci/run and every step of .ci/steps (sourced, never run): the number of jobs, the
# packages a step needs, a scratch folder per step, the builds the steps share, and leaving the
# machine as it was found.
#
# The outermost script that sources this file (.ci/run, or a step started by itself) owns the
# run: it notes the packages and the installed callstats as it finds them, and at its end
# removes exactly the packages that its own installs brought in (those of its own apt-get
# transactions, dependencies included), deletes a locale it added, and checks that everything
# that was installed before is still there in the same version and that the installed callstats
# is as it was. The steps it starts find the run's state folder in CI_RUN_STATE and only add to
# it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=${JOBS:-$(nproc)}  # JOBS=n: at most n jobs on a shared machine
export JOBS=$jobs

# The packages installed now (name=version, or the names only), one a line, sorted byte by byte.
ci_installed_versions() {
  dpkg-query -W -f='${db:Status-Abbrev}|${binary:Package}|${Version}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ {print $2 "=" $3}' | LC_ALL=C sort
}
ci_installed_names() {
  ci_installed_versions | sed 's/=.*//' | LC_ALL=C sort
}
ci_callstats_state() {
  echo "$(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' callstats 2>/dev/null || true)" \
    "$(sha256sum /usr/bin/callstats 2>/dev/null || true)"
}

# ---- The run's state (the outermost script only) ----
ci_owns_run=
if [ -z "${CI_RUN_STATE:-}" ]; then
  ci_owns_run=1
  CI_RUN_STATE=$(mktemp -d)
  export CI_RUN_STATE
  ci_installed_versions >"$CI_RUN_STATE/versions-before"
  dpkg-query -W -f='${db:Status-Abbrev}|${binary:Package}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^rc/ {print $2}' | LC_ALL=C sort >"$CI_RUN_STATE/rc-before"
  ci_callstats_state >"$CI_RUN_STATE/callstats-before"
  : >"$CI_RUN_STATE/installed"  # the packages this run's apt-get transactions added
  : >"$CI_RUN_STATE/locales"    # the locales this run added to the archive
fi

# Removes what this run installed, then checks that the machine is as it was found.
ci_leave_as_found() {
  local status=0 state=$CI_RUN_STATE
  local ours=() purge=() remove=() pkg
  mapfile -t ours < <(LC_ALL=C sort -u "$state/installed" | LC_ALL=C comm -12 - <(ci_installed_names))
  for pkg in "${ours[@]}"; do
    if grep -qxF "$pkg" "$state/rc-before"; then remove+=("$pkg"); else purge+=("$pkg"); fi
  done
  if [ ${#ours[@]} -gt 0 ]; then
    # apt-get would also remove what depends on them: a package installed meanwhile by someone
    # else that needs one of them keeps them all installed, and the run fails.
    local others
    others=$(apt-get -s purge "${ours[@]}" 2>/dev/null | awk '/^(Purg|Remv) / {print $2}' |
      LC_ALL=C sort -u | LC_ALL=C comm -23 - <(printf '%s\n' "${ours[@]}" | LC_ALL=C sort -u))
    if [ -n "$others" ]; then
      echo "Left installed: ${ours[*]}; removing them would also remove $others" >&2
      status=1
    else
      echo "== Removing what this run installed: ${ours[*]}"
      export DEBIAN_FRONTEND=noninteractive
      [ ${#purge[@]} -eq 0 ] || apt-get purge -y -qq "${purge[@]}" >/dev/null || status=1
      [ ${#remove[@]} -eq 0 ] || apt-get remove -y -qq "${remove[@]}" >/dev/null || status=1
    fi
  fi
  # Everything installed before is there in the same version, and nothing of this run is left.
  local changed
  changed=$(LC_ALL=C comm -23 "$state/versions-before" <(ci_installed_versions))
  if [ -n "$changed" ]; then
    echo "Packages this run found are gone or changed version:" >&2
    echo "$changed" >&2
    status=1
  fi
  local left
  left=$(LC_ALL=C sort -u "$state/installed" | LC_ALL=C comm -12 - <(ci_installed_names))
  if [ -n "$left" ]; then
    echo "Packages this run installed are still there: $left" >&2
    status=1
  fi
  local locale
  while read -r locale; do
    localedef --delete-from-archive "$locale" 2>/dev/null || true
  done <"$state/locales"
  # The installed callstats (if any) is as it was: the package built here is never installed.
  if [ "$(ci_callstats_state)" != "$(cat "$state/callstats-before")" ]; then
    echo "The installed callstats changed during the run" >&2
    status=1
  fi
  rm -rf "$state"
  return "$status"
}

# ---- A scratch folder for the step, and what its end does ----
ci_scratch=$(mktemp -d)
chmod 755 "$ci_scratch"
ci_end_hooks=()
ci_at_end() {  # a command to run when the script ends, whatever the outcome
  ci_end_hooks+=("$1")
}
ci_end() {
  local status=$?
  set +e
  local hook
  for hook in "${ci_end_hooks[@]}"; do eval "$hook"; done
  rm -rf "$ci_scratch"
  if [ -n "$ci_owns_run" ]; then
    ci_leave_as_found || [ "$status" != 0 ] || status=1
  fi
  exit "$status"
}
trap ci_end EXIT

# ---- What a step needs ----
# ci_needs PACKAGE...: installs those that are missing, for this run only (they are removed at
# the run's end). With CI_NO_INSTALL=1 (.ci/run --no-install) nothing is installed: a missing
# package fails the step.
ci_needs() {
  local need=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  if [ -n "${CI_NO_INSTALL:-}" ]; then
    echo "Missing: ${need[*]} (install them, or run without --no-install as root)" >&2
    exit 1
  fi
  if [ "$(id -u)" != 0 ]; then
    echo ".ci/run must install ${need[*]}: run it as root (it removes them again at the end)" >&2
    exit 1
  fi
  echo "== Installing for this run: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ ! -e "$CI_RUN_STATE/updated" ]; then
    apt-get update -qq
    touch "$CI_RUN_STATE/updated"
  fi
  # The packages the transaction adds: dpkg's lock keeps any other install out while it runs
  # (only one that ends in the moment before apt-get takes the lock would be counted as ours).
  # --no-remove: a package this run needs never takes the place of one that is installed.
  local before status=0
  before=$(ci_installed_names)
  apt-get install -y -qq --no-remove --no-install-recommends "${need[@]}" >/dev/null || status=$?
  LC_ALL=C comm -13 <(echo "$before") <(ci_installed_names) >>"$CI_RUN_STATE/installed"
  return "$status"
}

# ci_needs_latin1_locale: a Latin-1 locale for the tests of the terminal's character set (they
# are skipped without one); one that this run adds is deleted from the archive at its end. With
# CI_NO_INSTALL=1 none is added.
ci_needs_latin1_locale() {
  locale -a 2>/dev/null | grep -qix 'en_US.iso88591' && return 0
  if [ -n "${CI_NO_INSTALL:-}" ]; then
    echo "(No Latin-1 locale: its tests are skipped)"
    return 0
  fi
  echo "en_US.iso88591" >>"$CI_RUN_STATE/locales"
  localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
}

# ---- The builds the steps share ----
# ci_build PRESET [TARGET...]: configures and builds the preset (a build already there is only
# brought up to date), so that a step that uses another step's build also runs by itself.
ci_build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j"$jobs" --target "$@"
  else
    cmake --build --preset "$preset" -j"$jobs"
  fi
}
# The project's version, as the release build's configuration has it.
ci_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt
}

# lintian on a package: no error, no warning, and none of the hardening remarks (those are only
# informational).
ci_lintian() {  # the package
  local said
  said=$(lintian -I -E --tag-display-limit 0 "$1" 2>&1 | grep -v 'running with root privileges' || true)
  echo "$said"
  if grep -qE '^(E|W): |hardening-' <<<"$said"; then
    echo "$1: lintian reports errors, warnings or missing hardening" >&2
    exit 1
  fi
}

# The units as systemd reads them, for the board's folder as instance, with the programs they
# name in the scratch root; any remark fails. The system's own units are copied beside them, so
# that systemd-analyze finds the targets the units name.
ci_verify_units() {  # the scratch root, the board's folder
  mkdir -p "$1/usr/lib/systemd/system"
  cp -a /lib/systemd/system/. "$1/usr/lib/systemd/system/" 2>/dev/null || true
  local instance said
  instance=$(systemd-escape --path "$2")
  if ! said=$(systemd-analyze verify --man=no --root="$1" "callstats@$instance.service" \
    "callstats@$instance.timer" 2>&1) || [ -n "$said" ]; then
    echo "systemd-analyze verify in $1: $said" >&2
    exit 1
  fi
}

# The benchmark logs the cross and the Windows steps run their boards on: a 4 MiB log of each
# shape of bench/make_log.py.
ci_make_board_logs() {  # the folder
  mkdir -p "$1"
  python3 bench/make_log.py "$1/plain.log" --size 4M --entries 20000
  python3 bench/make_log.py "$1/quoted.log" --size 4M --entries 20000 --shape quoted
}
