#!/bin/sh
# Runs the concurrency test with the journal on other file systems: a tmpfs
# mount, and a FUSE mount (bindfs) over it, where every call goes through a
# user-space process and is much slower. Needs root (mount) and bindfs; skips
# (77) with a message otherwise.
#   concurrency_mounts.sh JOURNAL_TEST_BINARY
test_binary=$1
if [ "$(id -u)" != 0 ]; then echo "skipped: mounting needs root"; exit 77; fi
if ! command -v bindfs >/dev/null 2>&1; then echo "skipped: bindfs (FUSE) is not installed"; exit 77; fi
base=$(mktemp -d /tmp/urok_journal_mounts_XXXXXX) || exit 1
mkdir -p "$base/tmpfs" "$base/fuse"
cleanup() {
  umount "$base/fuse" 2>/dev/null
  umount "$base/tmpfs" 2>/dev/null
  rm -rf "$base"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=64m urok_journal "$base/tmpfs"; then
  echo "skipped: this machine does not allow a tmpfs mount"; exit 77
fi
if ! bindfs "$base/tmpfs" "$base/fuse"; then
  echo "skipped: this machine does not allow a FUSE mount"; exit 77
fi
status=0
for dir in "$base/tmpfs" "$base/fuse"; do
  echo "journal on $(stat -f -c %T "$dir"): $dir"
  UROK_JOURNAL_TEST_DIR=$dir "$test_binary" --gtest_filter='Concurrency.*' || status=1
done
exit $status
