#!/bin/bash
# Installs urok into a temporary prefix and packages it, as a teacher or a
# packager would, then checks what came out:
# - every menu entry passes desktop-file-validate;
# - a program runs from the installed prefix, also after the prefix is moved,
#   in dump mode and (under Xvfb) in a window;
# - the Debian package holds the intended files, depends on SDL2 and libpng,
#   recommends libcurl (loaded at run time for a lab sitting), and installs
#   and removes cleanly with dpkg (into a private root).
#
#   install_test.sh BUILD_DIR PROGRAM...   (the programs with a menu entry)
#
# Exits 0 when every check passes, 1 on a failure, 77 when a tool is missing.
set -u
build=${1:?usage: install_test.sh BUILD_DIR PROGRAM...}
shift
programs="$*"
[ -n "$programs" ] || { echo "usage: install_test.sh BUILD_DIR PROGRAM..."; exit 2; }
for tool in desktop-file-validate dpkg-deb dpkg cpack; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  pkill -f "$work/moved/libexec/urok/urok-view" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# --- cmake --install into a prefix ---
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
p=$work/prefix
for prog in $programs; do
  [ -x "$p/bin/$prog" ] || fail "bin/$prog missing"
  entry=$p/share/applications/urok-$prog.desktop
  [ -f "$entry" ] || { fail "menu entry for $prog missing"; continue; }
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
  [ -z "$out" ] || fail "desktop-file-validate $entry says: $out"
  grep -q '^Name\[uk\]=' "$entry" || fail "$entry has no Ukrainian name"
  grep -q '^Categories=Education;' "$entry" || fail "$entry is not in Education"
  # Every program opens its own window, the text programs included.
  grep -qx 'Terminal=false' "$entry" || fail "$entry asks for a terminal"
done
for f in libexec/urok/urok-view lib/urok/liburok_audio.so share/icons/hicolor/scalable/apps/urok.svg \
         share/doc/urok/README.md share/doc/urok/LICENSE; do
  [ -e "$p/$f" ] || fail "$f missing"
done
[ -x "$p/bin/urok-results" ] || fail "bin/urok-results missing"
[ -x "$p/bin/urok-lab" ] || fail "bin/urok-lab missing"
# A manual page per program, compressed as Debian installs them, and urok(7).
for prog in $programs urok-results urok-lab; do
  [ -f "$p/share/man/man1/$prog.1.gz" ] || fail "share/man/man1/$prog.1.gz missing"
done
[ -f "$p/share/man/man7/urok.7.gz" ] || fail "share/man/man7/urok.7.gz missing"
"$p/bin/urok-results" --help >/dev/null 2>&1 || fail "installed urok-results --help failed"
"$p/bin/urok-lab" --help >/dev/null 2>&1 || fail "installed urok-lab --help failed"
# Only the programs are on PATH: no tests, benchmarks or build tools.
extra=$(ls "$p/bin" | grep -vxF -f <(tr ' ' '\n' <<<"$programs urok-results urok-lab"))
[ -z "$extra" ] || fail "unexpected files in bin: $extra"

# --- the installed programs run, also from a moved prefix ---
mv "$p" "$work/moved"
p=$work/moved
answers=$(printf 'Ivan\n\n'; for _ in $(seq 36); do echo 1; done; echo)
out=$(printf '%s\n\n' "$answers" | env -i PATH=/usr/bin:/bin UROK_FAST=1 UROK_TEXT=dump "$p/bin/infotest_a")
code=$?
[ "$code" = 0 ] || fail "installed infotest_a ended with $code"
grep -q 'Ivan' <<<"$out" || fail "installed infotest_a did not show its result screen"

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  exec 3>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/displayfd")"
  # pcpicture finds the installed viewer: its window stays up after it ends.
  env -u WAYLAND_DISPLAY UROK_AUDIO=off UROK_GRAPHICS=window "$p/bin/pcpicture" >"$work/pc.out" 2>&1
  code=$?
  [ "$code" = 0 ] || fail "installed pcpicture ended with $code: $(cat "$work/pc.out")"
  grep -q dxdx "$work/pc.out" && fail "installed pcpicture found no graphics (viewer not found?)"
  found=
  for _ in $(seq 50); do
    found=$(xdotool search --name pcpicture 2>/dev/null | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || fail "no pcpicture window from the installed viewer"
  pgrep -f "$p/libexec/urok/urok-view" >/dev/null || fail "the viewer does not run from libexec/urok"
else
  echo "Xvfb or xdotool missing: window check skipped"
fi

# --- the Debian package ---
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { fail "cpack failed: $(tail -5 "$work/cpack.log")"; }
deb=$(ls "$build"/packages/urok_*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
  fail "no .deb made"
else
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libsdl2 libpng16 libc6; do
    grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
  done
  # libcurl is loaded at run time only, so shlibdeps cannot see it.
  grep -q libcurl4 <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks libcurl4"
  [ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "section is not education"
  files=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in ./usr/bin/infotest_a ./usr/bin/rings ./usr/libexec/urok/urok-view ./usr/lib/urok/liburok_audio.so \
           ./usr/share/applications/urok-pedtest.desktop ./usr/share/doc/urok/LICENSE; do
    grep -qxF "$f" <<<"$files" || fail "package lacks $f"
  done
  grep -E '_tests?$|_bench|_probe|fuzz|psf_glyphs|/tests/' <<<"$files" && fail "package holds test or build files"
  # Install and remove into a private root, so the machine is not changed.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-script-chrootless --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 \
    || fail "dpkg -i failed: $(tail -5 "$work/dpkg.log")"
  [ -x "$root/usr/bin/pedtest" ] || fail "dpkg -i did not install /usr/bin/pedtest"
  dpkg --root="$root" --force-depends --force-script-chrootless --force-not-root -r urok >"$work/dpkg.log" 2>&1 \
    || fail "dpkg -r failed: $(tail -5 "$work/dpkg.log")"
  left=$(find "$root/usr" -type f 2>/dev/null)
  [ -z "$left" ] || fail "files left after dpkg -r: $left"
fi

[ "$fails" = 0 ] && echo "install_test: all passed"
exit $((fails > 0))
