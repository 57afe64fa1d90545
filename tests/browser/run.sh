#!/usr/bin/env bash
# usage: tests/browser/run.sh SAMPLE_PAGES OUT_DIR
# The browser tests of the report pages: SAMPLE_PAGES (built from sample_pages.cc) writes the
# sample pages into OUT_DIR, and check.js opens them in headless Chromium and checks what a
# person would see. Installs Debian's chromium (and node, should it be missing) when absent.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -ne 2 ]]; then
  echo "usage: tests/browser/run.sh SAMPLE_PAGES OUT_DIR" >&2
  exit 2
fi
samples=$1 out=$2

# Installs the Debian packages named when the command $1 is missing.
need() {
  local command=$1
  shift
  command -v "$command" >/dev/null && return
  echo "tests/browser/run.sh: no $command here; installing Debian's $*" >&2
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$@" </dev/null
  if ! command -v "$command" >/dev/null; then
    echo "tests/browser/run.sh: still no $command; cannot run the browser tests" >&2
    exit 1
  fi
}
need chromium chromium
need node nodejs

rm -rf "$out"
mkdir -p "$out"
"$samples" "$out"
if ! node "$here/check.js" "$(command -v chromium)" "$out"; then
  echo "tests/browser/run.sh: the browser's own messages are in $out/chromium.log" >&2
  exit 1
fi
