#!/usr/bin/env bash
# Serves build/web/ on this machine only, for playing in a browser: prints the address to open.
# scripts/serve-web.sh [PORT]   (a free port when none is given; build first with build-web.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ ! -f build/web/index.html ]; then
  echo "serve-web: build/web is not built yet: run scripts/build-web.sh" >&2
  exit 1
fi
exec node platform/web/serve.mjs build/web "${1:-0}"
