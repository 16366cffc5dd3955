#!/usr/bin/env bash
# Installs what the web build needs, only what is missing; safe to run again.
#   scripts/install-web-deps.sh          emscripten (and Node.js, which it runs on)
#   scripts/install-web-deps.sh --test   also Chromium and the test's npm packages (tests/web)
# The native packages (scripts/install-deps.sh) bring the header-only libraries both builds use.
set -euo pipefail
cd "$(dirname "$0")/.."

want_test=0
[ "${1:-}" = "--test" ] && want_test=1

# brotli packs the site's files.
packages=(emscripten python3 brotli)
command -v node >/dev/null || packages+=(nodejs)
if [ "$want_test" = 1 ]; then
  packages+=(chromium)
  command -v npm >/dev/null || packages+=(npm)
fi

# shellcheck source=scripts/apt-missing.sh
. scripts/apt-missing.sh
install_missing install-web-deps "${packages[@]}"

# The test's packages, exactly as the lock file pins them (playwright-core only drives the
# browser: it downloads none of its own).
if [ "$want_test" = 1 ]; then
  stamp=tests/web/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ tests/web/package-lock.json -nt "$stamp" ]; then
    echo "install-web-deps: npm ci in tests/web"
    (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
