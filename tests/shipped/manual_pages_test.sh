#!/usr/bin/env bash
# The manual pages render without warnings and carry no doubled full stop
# (a message that ends in a stop, followed by the sentence's own).
set -eu
docs=$1
command -v man >/dev/null || { echo "man is not installed; skipped"; exit 0; }
status=0
for page in "$docs"/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$(basename "$page"): $warnings"
    status=1
  fi
  if MANWIDTH=80 man -l "$page" 2>/dev/null | col -b | grep -nE '(^|[^.])\.\.($|[^.])'; then
    echo "$(basename "$page"): a doubled full stop (above)"
    status=1
  fi
done
exit $status
