#!/usr/bin/env bash
# cmake --install of the release build to /usr/local, into a scratch root.
# The examples and the units name /usr/local's programs, and systemd reads the units there.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin

ci_build release
local_root=$ci_scratch/local
DESTDIR=$local_root cmake --install build-release --prefix /usr/local >/dev/null
chmod 755 "$local_root"
grep -q 'COMSPEC=/usr/local/bin/callstats-shell timeout 10m /usr/local/bin/callstats -C' \
  "$local_root/usr/local/share/doc/callstats/examples/callstats.crontab"
mkdir "$ci_scratch/board"
ci_verify_units "$local_root" "$(cd "$ci_scratch/board" && pwd -P)"
echo "cmake --install to /usr/local: the crontab line and the units checked"
