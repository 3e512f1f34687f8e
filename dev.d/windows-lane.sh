# Run by `./dev test` as its last stage: the core and its tests cross-compiled for 64-bit
# Windows with mingw-w64 (preset "windows") and run under wine. The wine prefix lives in the
# build folder, so the lane never touches the user's own ~/.wine. JOBS is set by ./dev.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEPREFIX=$PWD/build/windows/wineprefix
export WINEDEBUG=-all
# Wine would offer to install Mono and Gecko on its first start; the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p build/windows
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "-- making the wine prefix $WINEPREFIX"
  wineboot -i
fi
# The build runs each test binary under wine to list its tests; one server for all of them.
wineserver -p 60

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"
status=0
ctest --test-dir build/windows --output-on-failure -j "$JOBS" --timeout 300 || status=$?
wineserver -k || true
exit "$status"
