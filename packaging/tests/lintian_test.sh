#!/bin/bash
# Builds the Debian package and runs lintian on it: no error and no warning
# may remain (overrides in packaging/debian/lintian-overrides say why they
# are there). Also checks the files Debian expects in the package's doc folder.
#
#   lintian_test.sh BUILD_DIR
#
# Exits 0 when lintian is content, 1 otherwise, 77 without lintian or cpack.
set -u
build=${1:?usage: lintian_test.sh BUILD_DIR}
for tool in lintian cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: lintian check skipped"; exit 77; }
done
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
log=$(mktemp)
trap 'rm -f "$log"' EXIT

rm -f "$build"/packages/urok_*.deb
(cd "$build" && cpack -G DEB >"$log" 2>&1) || { echo "FAIL: cpack: $(tail -5 "$log")"; exit 1; }
deb=$(ls "$build"/packages/urok_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "FAIL: no .deb made"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/share/doc/urok/copyright ./usr/share/doc/urok/changelog.gz ./usr/share/man/man7/urok.7.gz \
         ./usr/share/man/man1/urok-results.1.gz ./usr/share/lintian/overrides/urok; do
  grep -qxF "$f" <<<"$files" || fail "package lacks $f"
done

# Everything lintian says, its notes included, so a reader sees the whole
# picture; errors and warnings fail the test.
lintian --info --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges'
code=${PIPESTATUS[0]}
[ "$code" = 0 ] || fail "lintian reports errors or warnings (exit $code)"

[ "$fails" = 0 ] && echo "lintian_test: the package is clean"
exit $((fails > 0))
