#!/bin/bash
# The text window's close button and its Ctrl keys on a Ukrainian keyboard,
# on a virtual X server, driven by xdotool:
# - closing the window as a window manager's close button does
#   (WM_DELETE_WINDOW) is Ctrl-Break: exit code 255, and the window goes;
# - with the Ukrainian layout (no Latin letters on the keyboard), Ctrl and the
#   key where Latin A, S and C are (Ф, І, С) are Ctrl+A (clear the line),
#   Ctrl+S (erase a character) and Ctrl+C (Ctrl-Break), as on a Latin layout:
#   the surname typed and edited with them is the one the journal records for
#   the attempt Ctrl+С broke off.
#
#   text_window_keys_run.sh BIN_DIR
#
# BIN_DIR holds the programs, the viewer and the test tool close_window. Exits
# 0 when every check passes, 1 on a failure, 77 when Xvfb, xdotool or
# setxkbmap is missing. Every wait has a generous deadline; nothing is timed.
set -u
fail() { echo "FAIL: $*"; exit 1; }
bin=${1:?usage: text_window_keys_run.sh BIN_DIR}
for tool in Xvfb xdotool setxkbmap import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

# -noreset: the keyboard layout set below stays when the last client goes.
XVFB_OPTIONS=-noreset
# shellcheck source=tests/text_window_session.sh
source "$(dirname "$0")/text_window_session.sh"
# Starts infotest_b in its window and waits for the surname prompt.
start_infotest() {
  "$bin/infotest_b" </dev/null >"$work/out" 2>"$work/err" &
  pid=$!
  pids+=("$pid")
  wait_window '^infotest_b$' || fail "infotest_b opened no window: $(cat "$work/err")"
  xdotool windowfocus --sync "$window"
  wait_colour AAAAAA 100 || fail "infotest_b shows nothing"
}

# --- The close button: Ctrl-Break ---
start_infotest
"$bin/close_window" infotest_b || fail "close_window found no window"
wait_end "$pid" || fail "infotest_b did not end when its window was closed"
[ "$code" = 255 ] || fail "infotest_b after its window was closed: exit code $code, not 255: $(cat "$work/err")"
wait_viewers 0 || fail "the window stayed after it was closed"
echo "the close button: exit code 255, the window gone"

# --- Ctrl keys on the Ukrainian layout ---
setxkbmap -layout ua || fail "setxkbmap -layout ua failed"
setxkbmap -query | grep -q '^layout: *ua$' || fail "the layout is not ua: $(setxkbmap -query)"
export UROK_RESULTS="$work/journal.csv"
start_infotest
# Every key below is on the Ukrainian keyboard, so xdotool presses the key
# itself and maps none for the moment.
key() { xdotool key "$@"; }
key Cyrillic_shcha Cyrillic_yu
key ctrl+Cyrillic_ef                    # Ctrl+A: the line is cleared
key Cyrillic_zhe Cyrillic_u Cyrillic_ka Cyrillic_i
key ctrl+Ukrainian_i                    # Ctrl+S: the и is erased
key Cyrillic_o Cyrillic_ve Return
# The title page, then Ctrl+С: Ctrl-Break.
wait_colour 0000AA 100000 || fail "no title page after the surname"
key ctrl+Cyrillic_es
wait_end "$pid" || fail "infotest_b did not end on Ctrl+С"
[ "$code" = 255 ] || fail "infotest_b after Ctrl+С: exit code $code, not 255: $(cat "$work/err")"
wait_viewers 0 || fail "the window stayed after Ctrl-Break"
record=$(tail -n1 "$work/journal.csv")
case "$record" in
  *,infotest_b,*,жуков,interrupted,*) ;;
  *) fail "the journal's record is not жуков's broken-off attempt: $record" ;;
esac
echo "Ukrainian layout: Ctrl+Ф cleared the line, Ctrl+І erased a character, Ctrl+С broke off: $record"
echo "all checks passed"
