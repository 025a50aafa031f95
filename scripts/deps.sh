# Debian packages urok needs, and a function that installs the missing ones.
# Sourced by ./run and ./run-tests.

# To build and run the programs.
UROK_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev        # graphics window viewer and speaker tones (loaded only when used)
  libpng-dev zlib1g-dev  # graphics shots as PNG; the font converter reads gzipped fonts
  console-setup-linux  # the 8x8 console font the graphics text is drawn with
  libcsv-dev         # the results report's CSV reader
  libcurl4-openssl-dev  # the lab sitting's client: libcurl's headers (the library is loaded at run time)
  libcpp-httplib-dev # urok-lab's HTTP server (and the load generator's client, and the lab client's tests' sitting)
  nlohmann-json3-dev # urok-lab's JSON bodies and log lines, and the lab client's
  libqrencode-dev    # urok-lab's QR codes of the pupils' address in the terminal
)

# To run every test, the sanitizer build, the fuzzer and the benchmarks.
UROK_TEST_PACKAGES=(
  libgtest-dev libgmock-dev  # GoogleTest, found by CMake when the tests are built
  clang libclang-rt-14-dev  # libFuzzer target
  libbenchmark-dev   # Google Benchmark
  libncurses-dev     # benchmark peer for terminal output
  tmux               # end-to-end tests in a real terminal
  xvfb xauth x11-apps xdotool imagemagick x11-xkb-utils  # window tests under a virtual X server (setxkbmap: a Ukrainian layout)
  hyperfine time python3  # start-up benchmark; the benchmark table
  sqlite3            # the results report's scale benchmark: the same file imported and grouped
  desktop-file-utils dpkg-dev  # checking the menu entries; the Debian package's dependencies
  man-db groff-base lintian  # the manual pages rendered without warnings; the package checked
  libreoffice-calc-nogui  # the results journal opened in a spreadsheet and back
  bindfs             # the journal's concurrency test on a FUSE file system
  chromium nodejs poppler-utils fonts-dejavu-core  # the HTML results report in headless Chromium, its A4 PDF
)
# To build the browser edition (./run web, ./run-tests): Emscripten, which
# needs node-acorn, and Node.js for the local web server; Chromium for its tests.
UROK_WEB_PACKAGES=(
  emscripten node-acorn nodejs
  console-setup-linux  # the console fonts, converted for the page too
  chromium           # the browser edition's tests in headless Chromium
)

# To build urok-lab.exe for Windows and test it under Wine (./run-tests; lab/windows/):
# the cross compiler, GoogleTest's source, Wine, and the tools that fetch and
# unpack Debian's source packages of cpp-httplib, libqrencode and libcsv.
UROK_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix  # the Windows cross compiler, posix threads (std::thread)
  googletest         # GoogleTest's source, built with the cross compiler
  nlohmann-json3-dev # header-only, used as it is
  wine64             # runs urok-lab.exe and the tests built for Windows
  curl python3       # the requests of the Wine test and the reading of their answers
  patch xz-utils bzip2  # Debian's patches and tarballs of the fetched sources
)
UROK_TEST_PACKAGES+=("${UROK_WINDOWS_PACKAGES[@]}")

# npm installs puppeteer-core for the Chromium test. Node builds from other
# sources bring their own npm and conflict with Debian's package.
command -v npm >/dev/null 2>&1 || UROK_TEST_PACKAGES+=(npm)

urok_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

# urok_install PACKAGE...: installs what is missing; as another user than root
# prints the command to run and fails.
urok_install() {
  local missing
  missing=$(urok_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "urok needs these Debian packages: $missing" >&2
    echo "Install them with:  sudo apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing: $missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2 || return 1
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing >&2
}
