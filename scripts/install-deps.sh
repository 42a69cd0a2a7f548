#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tovan needs.
# Does nothing (and needs no network) when all of them are present already.
set -euo pipefail

packages=(
  # toolchain and build
  build-essential cmake ninja-build ccache pkg-config git
  # the fuzzers: clang with libFuzzer
  clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev libqt6svg6 qt6-tools-dev-tools
  nlohmann-json3-dev libssl-dev libsodium-dev libqrencode-dev libxlsxwriter-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libx11-dev libxtst-dev libxdamage-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # statistics charts, the reply parser of pre-opened connections, update signatures
  qt6-charts-dev libqt6opengl6-dev libboost-dev minisign
  # reading windows through the accessibility bus, workbooks through an independent reader
  at-spi2-core python3-pyatspi dbus dbus-x11 python3-openpyxl
  # the shop-line benchmark: emulated links between network namespaces, captures, ping
  vde2 iproute2 iputils-ping tcpdump
  # tracing the order of the journal's sync and the request's first byte
  strace
  # fonts for CJK text in windows and receipts
  fonts-noto-cjk
  # running and looking at windows, printing, decoding what we print
  xvfb xdotool x11-utils x11-apps imagemagick cups cups-client cups-bsd printer-driver-cups-pdf
  poppler-utils zbar-tools libzbar-dev unzip sqlite3 jq curl
  # building and checking the Debian packages
  dpkg-dev fakeroot lintian file
  # zfmod.dll for Windows hosts: the cross toolchains and Wine (32-bit Wine for the 32-bit build)
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine wine64 wine32:i386
  # a small window manager: the dialog stacking is tested with and without one
  openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install running beside this one (two checkouts on one machine) is waited for, not failed.
lock=(-o DPkg::Lock::Timeout=900)
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get "${lock[@]}" update -qq
$SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
