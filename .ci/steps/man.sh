#!/usr/bin/env bash
# The manual pages on every device a terminal may use (and the default one): no warning, no glyph missing.
# The pages are those the release build's configuration fills in (configured here if need be).
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin groff-base

cmake --preset release >/dev/null
for page in build-release/doc/*.1; do
  for device in ps utf8 latin1 ascii; do
    warnings=$(groff -t -man -ww -z -T"$device" "$page" 2>&1)
    if [ -n "$warnings" ]; then
      echo "$page ($device): $warnings" >&2
      exit 1
    fi
  done
  echo "$page: no warning on ps, utf8, latin1, ascii"
done
