#!/usr/bin/env bash
# Sets up what the web build and its browser tests need: the developer's Debian packages
# (scripts/packages.txt: Emscripten, Chromium, Node.js and npm), and puppeteer-core (locked in
# tests/web/package-lock.json; it drives the installed Chromium and never downloads a browser).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh developer
stamp=tests/web/node_modules/.bd-lock
if [ ! -f tests/web/node_modules/puppeteer-core/package.json ] || ! cmp -s tests/web/package-lock.json "$stamp"; then
  echo "setup-web: npm ci in tests/web" >&2
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >&2)
  cp tests/web/package-lock.json "$stamp"
fi
