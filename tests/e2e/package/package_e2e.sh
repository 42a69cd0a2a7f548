#!/usr/bin/env bash
# The packages tovan, libzfmod and libzfmod-dev are built from the build folder and pass lintian
# without an error; unpacked into a scratch root they hold the program folder, the kiosk session
# and the library. There a C host built with `pkg-config --cflags --libs zfmod` gets a signed URL
# that the counterpart accepts, and the installed kiosk session runs the installed terminal
# against the counterpart: the demo cashier logs in; a terminal that crashes is started again,
# one that the cashier ends is not; a terminal that hands over to a new one keeps the session
# until that one ends; after the root-side installer's "installed" the terminal is started again;
# the session's end ends the terminal. In a box of its own (a mount namespace with a copy of this
# system's /etc and package database over its /usr), the tovan package installs with dpkg and
# enables its path unit, and the unit's installer takes a package out of the spool: signed by the
# demo publisher for a newer version it is installed, otherwise refused and left out.
#   package_e2e.sh CPACK CPACK_CONFIG COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail
# shellcheck source=../run_support.sh
. "$(dirname "${BASH_SOURCE[0]}")/../run_support.sh"

cpack=$1
config=$2
counterpart=$3
source_root=$4
artifacts=$5
mkdir -p "$artifacts"
begin_run

fail() {
  echo "FAIL: $*" >&2
  for log in cpack lintian kiosk counterpart; do
    [ -s "$work/$log.out" ] && { echo "--- $log output" >&2; tail -n 40 "$work/$log.out" >&2; }
  done
  [ -n "${DISPLAY:-}" ] && { xwd -root -silent 2>/dev/null | convert xwd:- "$artifacts/failure.png" 2>/dev/null || true; }
  exit 1
}

# The packages.
started=$SECONDS
"$cpack" --config "$config" -B "$work/packages" >"$work/cpack.out" 2>&1 || fail "cpack failed"
debs=()
for name in tovan libzfmod libzfmod-dev; do
  deb=$(ls "$work/packages/${name}_"*.deb 2>/dev/null | head -n1) || true
  [ -n "$deb" ] || fail "no package $name"
  debs+=("$deb")
  echo "package $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"
done
echo "packages built in $((SECONDS - started)) s"

depends=$(dpkg-deb -f "${debs[0]}" Depends)
for needed in libcurl4 libssl3 'libqt6widgets6' libsodium23 libx11-6 libxtst6; do
  grep -q "\b$needed\b" <<<"$depends" || fail "tovan does not depend on $needed: $depends"
done
[ "$(dpkg-deb -f "${debs[2]}" Depends)" = "libzfmod (= $(dpkg-deb -f "${debs[1]}" Version))" ] ||
  fail "libzfmod-dev does not depend on its own libzfmod"

started=$SECONDS
lintian --fail-on error "${debs[@]}" >"$work/lintian.out" 2>&1 ||
  fail "lintian reports errors"
echo "lintian in $((SECONDS - started)) s: $(grep -c . "$work/lintian.out" || true) remarks below error"
cat "$work/lintian.out"

# A scratch root holding the three packages, as they land on a till.
root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
opt=$root/opt/tovan
for file in Tovan Upgrader keyboard tovan-start tovan-kiosk; do
  [ -x "$opt/$file" ] || fail "the program folder has no $file"
done
for file in InfoLog.ini setup.ini deploy.ini; do
  [ -f "$opt/examples/$file" ] || fail "the program folder has no example $file"
done
for program in Tovan Upgrader keyboard; do
  [ "$(readlink "$root/var/opt/tovan/$program")" = "/opt/tovan/$program" ] ||
    fail "the till's program folder does not link $program"
done
[ -z "$(find "$root/var/opt/tovan" -name '*.ini')" ] || fail "the package ships live settings"
for file in usr/share/applications/tovan.desktop usr/share/applications/tovan-keyboard.desktop \
            usr/share/xsessions/tovan-kiosk.desktop etc/opt/tovan/kiosk.conf \
            usr/share/icons/hicolor/scalable/apps/tovan.svg usr/share/icons/hicolor/scalable/apps/tovan-keyboard.svg; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done
library=$(find "$root/usr/lib" -name 'libzfmod.so.*.*' | head -n1)
[ -n "$library" ] || fail "no libzfmod.so.1 file"
[ "$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')" = libzfmod.so.1 ] || fail "libzfmod has no soname libzfmod.so.1"
libdir=$(dirname "$library")

# The counterpart, seeded with the demo data.
coproc SERVICE { exec "$counterpart" --port 0 --deploy "$source_root/demo/deploy.ini" --db "$work/service.db" \
                   --seed "$source_root/demo/counterpart-seed.json" 2>"$work/counterpart.out"; }
pids+=("$SERVICE_PID")
read -r -t 20 port <&"${SERVICE[0]}" || fail "the counterpart did not start"
base="http://127.0.0.1:$port"

# A C host against the installed library: the example host that ships with it, built as any host
# is built, with the settings file the library reads from ZFMOD_DEPLOY.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
flags=$(pkg-config --cflags --libs zfmod) || fail "pkg-config does not know zfmod"
include=$(sed -n 's/.*-I\([^ ]*\).*/\1/p' <<<"$flags")
[ "$(readlink -f "$include/zfmod.h")" = "$root/usr/include/zfmod.h" ] || fail "zfmod.pc does not point into the root: $flags"
cc -o "$work/host" "$root/usr/share/doc/libzfmod-dev/examples/zfmod_example.c" $flags || fail "the C host does not build"
readelf -d "$work/host" | grep -q 'NEEDED.*libzfmod.so.1' || fail "the host is not linked against libzfmod.so.1"
ZFMOD_DEPLOY="$opt/examples/deploy.ini" LD_LIBRARY_PATH="$libdir" "$work/host" "$base/Zfmod/" >"$work/host.out" ||
  fail "the C host failed"
cat "$work/host.out"
url=$(sed -n 's/^version: //p' "$work/host.out")
[[ $url == "$base/Zfmod/zfmod/version.php?"*signstr=* ]] || fail "no signed version URL: $url"
curl -fsS -o /dev/null "$url" || fail "the counterpart does not answer the signed URL"
curl -fsS "$base/admin/requests" | grep -q '"method":"version".*"signatureValid":true\|"signatureValid":true.*"method":"version"' ||
  fail "the counterpart refused the host's signature: $(curl -fsS "$base/admin/requests")"

# The till's program folder, laid out as the shop does it from the examples and the packaged links.
start_own_display "$work" 1024x768 || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
home=$work/home
mkdir -p "$home"
cp "$opt/examples/"*.ini "$home/"
ln -s "$opt/Tovan" "$opt/keyboard" "$home/"
LC_ALL=C sed -i "s#127\.0\.0\.1:18080#127.0.0.1:$port#g" "$home/InfoLog.ini" "$home/deploy.ini"
export TOVAN_HOME="$home"
ulimit -c 0

login_window() {   # waits for a login window other than the one given; prints its id
  local old=${1:-} id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^支付软件$' 2>/dev/null); do
      [ "$id" != "$old" ] && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
exit_button() {    # the login window's exit button "退出", above the keyboard
  xdotool windowraise "$1"
  xdotool mousemove --window "$1" 227 178 click 1
}
kiosk_ended() {    # waits a little for the kiosk session to end; true when it has
  for _ in $(seq 50); do
    kill -0 "$kiosk" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
start_kiosk() {
  "$opt/tovan-kiosk" "$@" >>"$work/kiosk.out" 2>&1 &
  kiosk=$!
  pids+=("$kiosk")
}

# The installed kiosk session runs the installed terminal; the demo cashier logs in.
start_kiosk --keyboard
login=$(login_window) || fail "the kiosk session shows no login window"
timeout 20 xdotool search --sync --onlyvisible --class '^ClavioClass4\.0$' >/dev/null || fail "the keyboard was asked for and did not start"
sleep 0.5
xwd -silent -root | convert xwd:- "$artifacts/kiosk-login.png" || true
timeout 10 xdotool windowfocus --sync "$login" || fail "the login window did not take the focus"
xdotool type --delay 30 '1001'
xdotool key Return
xdotool type --delay 30 '123456'
xdotool key Return
timeout 30 xdotool search --sync --onlyvisible --name '^支付小插件\(' >/dev/null || fail "the installed terminal did not log in"
xwd -silent -root | convert xwd:- "$artifacts/kiosk-main.png" || true
curl -fsS "$base/admin/requests" | grep -q '"method":"loginusers"' || fail "the counterpart saw no login"

# A crash is followed by a new terminal.
terminal=$(pgrep -P "$kiosk" -x Tovan) || fail "the kiosk runs no terminal"
kill -SEGV "$terminal"
login=$(login_window) || fail "the crashed terminal was not started again"
[ "$(pgrep -P "$kiosk" -x Tovan)" != "$terminal" ] || fail "the same terminal is still running"
grep -q 'ended abnormally' "$work/kiosk.out" || fail "the kiosk did not say why it started the terminal again"

# The cashier's own exit ends the session, keyboard and all.
exit_button "$login"
kiosk_ended || fail "the kiosk session outlived the cashier's exit"
sleep 0.5
xdotool search --onlyvisible --name '^支付软件$' >/dev/null && fail "a terminal was started after the cashier's exit"
xdotool search --onlyvisible --class '^ClavioClass4\.0$' >/dev/null && fail "the keyboard outlived the session"

# A terminal started anew by the terminal (as after saving its settings) keeps the session; its
# own end then ends the session.
start_kiosk
first=$(login_window) || fail "the second kiosk session shows no login window"
"$opt/Tovan" >/dev/null 2>&1 &
successor=$!
pids+=("$successor")
second=$(login_window "$first") || fail "the new terminal shows no login window"
sleep 2
kill -0 "$kiosk" 2>/dev/null || fail "the session ended while the new terminal runs"
exit_button "$second"
kiosk_ended || fail "the session outlived the new terminal's exit"

# After the root-side installer has installed an update, the terminal that handed over to the
# Upgrader is started again; the session ends at the next exit.
mkdir -p "$home/update-result"
start_kiosk
first=$(login_window) || fail "the fourth kiosk session shows no login window"
echo "installed 1.0.1" >"$home/update-result/result"
sleep 1.2
said=$(wc -l <"$work/kiosk.out")
terminal=$(pgrep -P "$kiosk" -x Tovan) || fail "the kiosk runs no terminal"
exit_button "$first"
# The new terminal's window may get the old one's id: the terminal's process tells them apart.
for _ in $(seq 100); do
  successor=$(pgrep -P "$kiosk" -x Tovan) && [ "$successor" != "$terminal" ] && break
  sleep 0.2
done
[ -n "$successor" ] && [ "$successor" != "$terminal" ] || fail "the terminal was not started again after the installed update"
sleep 0.5
second=$(login_window) || fail "the terminal started after the update shows no login window"
kill -0 "$kiosk" 2>/dev/null || fail "the session ended after the installed update"
tail -n +"$((said + 1))" "$work/kiosk.out" | grep -q 'ended abnormally' && fail "the restart after the update was taken for a crash"
exit_button "$second"
kiosk_ended || fail "the session outlived the exit after the update"

# The session's end (log-out) ends the terminal, which is not started again.
start_kiosk
login_window >/dev/null || fail "the third kiosk session shows no login window"
terminal=$(pgrep -P "$kiosk" -x Tovan) || fail "the kiosk runs no terminal"
kill -TERM "$kiosk"
kiosk_ended || fail "the session did not end at TERM"
kill -0 "$terminal" 2>/dev/null && fail "the terminal outlived the session"
# The root-side installer, in a box of its own: its /usr is an overlay over this system's, its /etc
# and package database are copies, so installing there changes nothing of this system.
box=$work/box
mkdir -p "$box"/{usr,dev,proc,tmp/packages,run,var/lib/apt/lists/partial,var/cache/apt/archives/partial,var/log/apt} \
         "$work/box-usr" "$work/box-usr-work"
for link in bin lib lib32 lib64 sbin; do [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$box/$link"; done
cp -a /etc "$box/etc"
cp -a /var/lib/dpkg "$box/var/lib/dpkg"
in_box() {   # runs a command as root inside the box
  unshare -m --propagation private bash -c '
    mount -t overlay overlay -o "lowerdir=/usr,upperdir=$1-usr,workdir=$1-usr-work" "$1/usr" &&
    mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" && exec chroot "$1" /bin/bash -c "$2"' _ "$box" "$1"
}
cp "${debs[0]}" "$box/tmp/packages/tovan.deb"
in_box 'dpkg -i /tmp/packages/tovan.deb' >"$work/box-install.out" 2>&1 || fail "dpkg does not install tovan: $(tail -n5 "$work/box-install.out")"
[ -L "$box/etc/systemd/system/paths.target.wants/tovan-update.path" ] || fail "the installed package did not enable tovan-update.path"
[ "$(in_box "stat -c '%U:%G %a' /var/opt/tovan/update-spool")" = "root:tovan 2770" ] || fail "the spool is not root:tovan 2770"
[ "$(in_box "stat -c '%U %a' /var/opt/tovan/update-result")" = "root 755" ] || fail "the installer's word is not root's alone"
if command -v systemd-analyze >/dev/null; then
  in_box 'systemd-analyze verify /lib/systemd/system/tovan-update.path /lib/systemd/system/tovan-update.service' \
    >"$work/verify.out" 2>&1 && [ ! -s "$work/verify.out" ] || fail "systemd-analyze verify: $(cat "$work/verify.out")"
fi
execstart=$(in_box 'sed -n "s/^ExecStart=//p" /lib/systemd/system/tovan-update.service')
[ "$(in_box 'sed -n "s/^PathExists=//p" /lib/systemd/system/tovan-update.path')" = /var/opt/tovan/update-spool/tovan.deb ] ||
  fail "the path unit does not watch the spool's package"

other=$work/other-publisher
minisign -G -W -p "$other.pub" -s "$other.key" >/dev/null || fail "minisign cannot make a key"
release() {   # release VERSION: the built package as version VERSION
  local tree=$work/release-$1
  [ -f "$tree.deb" ] && return
  dpkg-deb -R "${debs[0]}" "$tree"
  sed -i "s/^Version: .*/Version: $1/" "$tree/DEBIAN/control"
  dpkg-deb -b "$tree" "$tree.deb" >/dev/null || fail "no package of version $1"
  rm -rf "$tree"
}
spool() {     # spool VERSION SECRET_KEY COMMENT: as the Upgrader hands it over, then the unit's command
  release "$1"
  minisign -S -s "$2" -m "$work/release-$1.deb" -x "$work/release.minisig" -t "$3" >/dev/null || fail "minisign cannot sign"
  cp "$work/release.minisig" "$box/var/opt/tovan/update-spool/tovan.deb.minisig"
  cp "$work/release-$1.deb" "$box/var/opt/tovan/update-spool/tovan.deb"
  in_box "$execstart" >"$work/installer.out" 2>&1 || true
}
expect() {    # expect INSTALLED_VERSION WORD: what the installer left, its word and its log
  local installed
  installed=$(in_box "dpkg-query -W -f='\${Version}' tovan")
  [ "$installed" = "$1" ] || fail "tovan $installed is installed, not $1: $(cat "$work/installer.out")"
  grep -qxF "$2" "$box/var/opt/tovan/update-result/result" || fail "the installer's word is $(cat "$box/var/opt/tovan/update-result/result"), not $2"
  grep -qF "tovan-update-install: $2" "$work/installer.out" || fail "the installer's log does not say $2: $(cat "$work/installer.out")"
  [ -z "$(ls -A "$box/var/opt/tovan/update-spool")" ] || fail "the spool still holds $(ls -A "$box/var/opt/tovan/update-spool")"
  echo "installer: $2"
}
demo_key=$source_root/demo/demo-only-update-secret.key
version=$(dpkg-deb -f "${debs[0]}" Version)
# The till's deploy.ini is never asked: without the root-owned key nothing is installed.
spool "$version.1" "$demo_key" "version:$version.1"
expect "$version" "refused no publisher key in /etc/opt/tovan/update.pub"
sed -n 's/^public_key=//p' "$source_root/demo/deploy.ini" >"$box/etc/opt/tovan/update.pub"
spool "$version.2" "$other.key" "version:$version.2"
expect "$version" "refused signed by another key"
spool "$version.2" "$demo_key" "version:$version.3"
expect "$version" "refused signed for version $version.3, but the package is $version.2"
spool "$version.1" "$demo_key" "version:$version.1 built for the test"
expect "$version.1" "installed $version.1"
in_box 'test -x /opt/tovan/Tovan && test -x /opt/tovan/tovan-update-install' || fail "the installed programs are missing"
# The same package, validly signed, again: never installed twice, nor an older one.
spool "$version.1" "$demo_key" "version:$version.1"
expect "$version.1" "refused version $version.1 is not newer than the installed $version.1"

echo "PASS: packages, lintian, scratch root, C host with pkg-config, kiosk session and its restart rule, the root-side installer"
