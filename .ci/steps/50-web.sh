#!/usr/bin/env bash
# The page: builds the one-file HTML page with emscripten, then opens it from
# file:// in headless Chromium (driven by Selenium) and converts the example
# game there; the downloaded reports and map must equal examples/expected/.
# Then large generated reports, and reports that stop midway, are converted
# both in the page and by the Linux x86-64 program, and must give the same
# bytes. The page is checked with axe-core (from the npm registry, at a
# fixed version) for the WCAG 2.1 A and AA rules. Screenshots are left in
# the page's build directory.
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$(date +%s)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
web_build=build/web

need=()
command -v emcc >/dev/null || need+=(emscripten)
[ -f /usr/share/nodejs/acorn/package.json ] || need+=(node-acorn)
command -v chromium >/dev/null || need+=(chromium)
command -v chromedriver >/dev/null || need+=(chromium-driver)
/usr/bin/python3 -c 'import selenium' 2>/dev/null || need+=(python3-selenium)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update </dev/null
  apt-get install -y --no-install-recommends "${need[@]}" </dev/null
fi

make web WEB_BUILD="$web_build" JOBS="$jobs" WEB_CMAKE_ARGS=-DTURNCONV_WERROR=ON
# The Linux x86-64 program of this checkout (already built by the Linux tests).
linux_build=${LINUX_BUILD:-build/release}
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$linux_build" -j "$jobs" --target turnconv
# The accessibility checker the page test runs inside the page.
axe_version=4.14.1
axe_dir=$web_build/axe
if ! grep -qs "\"version\": \"$axe_version\"" "$axe_dir/node_modules/axe-core/package.json"; then
  npm install --prefix "$axe_dir" --no-save --no-audit --no-fund --no-package-lock \
    "axe-core@$axe_version" </dev/null
fi
built=$(date +%s)

# Debian's Selenium belongs to Debian's Python, whatever python3 comes first
# on the PATH.
env -u PYTHONPATH -u PYTHONHOME /usr/bin/python3 web/test_page.py \
  "$web_build/turnconv.html" . "$web_build" "$linux_build/turnconv" \
  "$axe_dir/node_modules/axe-core/axe.min.js"
echo "page step: built in $((built - started)) s, tested in $(($(date +%s) - built)) s"
