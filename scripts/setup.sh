#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# it refreshes the package lists once and installs only what is missing.
set -euo pipefail

# Several builds on one machine may run this at once; apt and dpkg take one caller at a time.
exec 9>"${TMPDIR:-/tmp}/tallowmere-setup.lock"
flock 9

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # the test build's compiler (Makefile, TEST_COMPILER) and its sanitizers' and libFuzzer's runtimes
  clang-16 libclang-rt-16-dev
  # the sanitizers' reports name functions and lines only through a symbolizer of the compiler's own
  # version (the test environment points ASAN_SYMBOLIZER_PATH at it)
  llvm-16
  # a fast linker for the large test executables (cmake/Linker.cmake)
  mold
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # make run-double asks its double's health route
  curl
  # base and packages layers
  libssl-dev nlohmann-json3-dev libsystemd-dev
  # packages layer: the fast JSON reader in front of nlohmann-json
  libsimdjson-dev
  # core layer; Argon2id stretches account passwords
  libsqlite3-dev libicu-dev libargon2-dev
  # transcript PDF export: layout and PDF writer, the fonts its tests paginate with (Latin, Greek and
  # Cyrillic, and a fallback for Chinese, Japanese and Korean names), and poppler to check it
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-droid-fallback poppler-utils
  # emoji in titles, names and words: a colour emoji font the layout falls back to
  fonts-noto-color-emoji
  # transcript Markdown tests: a CommonMark renderer; export name tests: a FAT file system to mount
  cmark dosfstools
  # core capture: sample-rate conversion, H.264 movies (libx264 comes with libavcodec)
  libavcodec-dev libavformat-dev libswresample-dev libswscale-dev libavutil-dev
  # core capture: screen and camera pictures into the movies' colour planes
  libyuv-dev
  # platform transcription transport: HTTPS through libcurl (built against OpenSSL)
  libcurl4-openssl-dev
  # the HTTPS front of the service double (test and debug builds) and of the service: bounded heads
  # and bodies
  libmicrohttpd-dev
  # the service's store on PostgreSQL: its client library, and the server its tests start
  libpq-dev postgresql-15
  # platform software updates: release archives unpacked with libarchive
  libarchive-dev
  # benchmarks: the ffmpeg command line, timed beside our own conversion of audio parts
  ffmpeg
  # platform layer: the Secret Service, and a keyring daemon the secret-store tests start on a private bus
  libsecret-1-dev gnome-keyring dbus-daemon dbus-bin libglib2.0-bin
  # app layer
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # platform capture: sound server, X11 screen grabs, logind over D-Bus, camera headers
  libpulse-dev libxcb1-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-randr0-dev libxcb-damage0-dev libxcb-xtest0-dev linux-libc-dev
  # platform capture: screen pictures through PipeWire where there is no X11 display
  libpipewire-0.3-dev
  # platform text recognition of attendee names in screenshots: Tesseract 5 with its English data
  libtesseract-dev tesseract-ocr-eng libleptonica-dev
  # platform image metadata: EXIF and XMP capture dates of dropped images
  libexiv2-dev
  # platform crash capture: the faulting thread's stack walked inside the signal handler
  libunwind-dev
  # platform capture tests: a private sound server, a virtual X display, a private D-Bus, a private PipeWire
  pulseaudio pulseaudio-utils xvfb dbus-daemon pipewire-bin
  # whole-program tests: key presses sent to the program through the virtual display, what a
  # program's store holds read while it runs, and a window manager that frames its windows (and
  # where it puts them)
  xdotool sqlite3 openbox x11-utils
  # whole-program measurements (bench/tools): the recorded tracks compared with a listener's; the
  # generated library's screenshots
  python3-numpy zlib1g-dev
  # the service's share page: its own script run over real links in the service's tests
  nodejs
  # the service's web page (View on the Web) and the share page opened in a real, headless browser
  chromium
  # the source's format, checked in CI
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The test build, the optimised builds and the plain-build check together hold more than ccache's
# default 5 GB; a smaller cache evicts the objects a fresh clone would find.
if command -v ccache > /dev/null; then
  limit=$(ccache --get-config max_size 2>/dev/null || echo 0)
  case "$limit" in
    *G) [ "${limit%.*G}" -ge 20 ] 2>/dev/null || ccache --max-size=20G > /dev/null ;;
    *) ccache --max-size=20G > /dev/null ;;
  esac
fi
