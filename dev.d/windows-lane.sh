# Run by `./dev test` as its last stage: the core and its tests cross-compiled for 64-bit
# Windows with mingw-w64 (preset "windows") and run under wine. The wine prefix lives in the
# build folder, so the lane never touches the user's own ~/.wine. JOBS is set by ./dev; run by
# hand it is CHEYU_JOBS, as for ./dev, or else every core.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-${CHEYU_JOBS:-$(nproc)}}

export WINEPREFIX=$PWD/build/windows/wineprefix
export WINEDEBUG=-all
# Wine would offer to install Mono and Gecko on its first start; the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p build/windows
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "-- making the wine prefix $WINEPREFIX"
  # Without the 32-bit wine it fails on the 32-bit rundll32; the 64-bit prefix the tests need
  # is complete all the same, so only the prefix's own files count.
  wineboot -i >build/windows/wineboot.log 2>&1 || true
  wineserver -w
  [[ -f $WINEPREFIX/system.reg ]] || { echo "wineboot made no prefix in $WINEPREFIX"; exit 1; }
fi
# The build runs each test binary under wine to list its tests. One server and its services,
# started here, serve all of them: a service started by a listing would keep the listing's
# output pipe open, and the listing would wait for it until its time limit.
wineserver -p
wineboot >>build/windows/wineboot.log 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"

# The core sources that need curl, libzip or libsodium cannot be linked here (Debian has no
# Windows builds of them), but they must still compile for Windows: checked against those
# libraries' own headers, which are the same for every platform.
echo "-- compile check for Windows of the sources that need curl, libzip or libsodium"
hostHeaders=build/windows/network-headers
mkdir -p "$hostHeaders"
for h in curl sodium sodium.h zip.h zipconf.h; do
  for dir in /usr/include /usr/include/x86_64-linux-gnu; do
    [[ -e $dir/$h && ! -e $hostHeaders/$h ]] && ln -s "$dir/$h" "$hostHeaders/$h"
  done
done
find src/net src/update src/query src/app src/harvest src/cli -name '*.cpp' ! -name '*_posix.cpp' |
  xargs -P "$JOBS" -n 1 x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Werror \
    -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual \
    -D_WIN32_WINNT=0x0601 -Isrc -Ibuild/windows/src/app/generated \
    -Ibuild/windows/src/update/generated -isystem build/windows/host-headers \
    -idirafter "$hostHeaders"

ctest --test-dir build/windows --output-on-failure -j "$JOBS" --timeout 300
