#!/usr/bin/env bash
# Writes docs/screenshot.png from docs/screenshot.kalmo with the headless host.
set -euo pipefail
cd "$(dirname "$0")"
bin=${1:-../build/kalmo}
"$bin" --headless --script screenshot.kalmo
