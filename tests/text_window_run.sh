#!/bin/bash
# The text programs in their own window on a virtual X server, driven by
# xdotool as a pupil would drive them:
# - infotest_a started without a terminal (standard input /dev/null, no
#   UROK_TEXT) opens a window;
# - a surname typed in Cyrillic, one key at a time, reaches the result screen;
# - the title page is blue with yellow text, and two pictures of it taken at
#   different blink phases differ only in the rows of its blinking cells;
# - the window shows exactly the picture shot of the same screen (one renderer);
# - a whole test is answered and the program ends with 0, its last screen
#   staying up until a key is pressed in the window;
# - Ctrl+C in the window is Ctrl-Break: exit code 255, and the window goes;
# - ticketdraw shows its text screen, its graphic title screens and its draw
#   loop in one window (one viewer), switching between 720x400 and 640x480;
# - UROK_TEXT=window without a display is refused with a message.
#
#   text_window_run.sh BIN_DIR
#
# Exits 0 when every check passes, 1 on a failure, 77 when Xvfb, xdotool or
# ImageMagick is missing. Every wait has a generous deadline; nothing is timed.
set -u
fail() { echo "FAIL: $*"; exit 1; }
bin=${1:?usage: text_window_run.sh BIN_DIR}
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

# shellcheck source=tests/text_window_session.sh
source "$(dirname "$0")/text_window_session.sh"
size_of() { convert "$1" -format '%wx%h' info:; }
# Pixels that differ between two pictures, within WxH+X+Y.
differ_in() {
  convert "$1" -crop "$3" +repage "$work/crop1.png"
  convert "$2" -crop "$3" +repage "$work/crop2.png"
  compare -metric AE "$work/crop1.png" "$work/crop2.png" null: 2>&1
}
# Types one key at a time, each once the one before shows on the screen.
# xdotool puts a letter the keyboard lacks on a spare key for the moment of
# the press and maps the key back right after; a window that reads the press
# after that finds another letter or none. A key that does not show is
# therefore typed once more (the result screen shows whether the surname
# came through whole).
type_keys() {
  local text=$1 i try
  for ((i = 0; i < ${#text}; i++)); do
    for try in 1 2 3; do
      grab "$work/before.png"
      xdotool type --window "$window" "${text:i:1}"
      for _ in $(seq 40); do
        sleep 0.05
        grab "$work/after.png"
        # The echo, not the cursor: more than the cursor's 18 pixels changed.
        [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" -gt 18 ] 2>/dev/null && continue 3
      done
      echo "the key ${text:i:1} did not show (try $try)"
    done
    fail "the key ${text:i:1} did not show"
  done
}

# --- infotest_a without a terminal: a window ---
mkdir "$work/shots"
UROK_SHOTS="$work/shots" "$bin/infotest_a" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
pids+=("$pid")
wait_window '^infotest_a$' || fail "infotest_a opened no window: $(cat "$work/err")"
xdotool windowfocus --sync "$window"
[ "$(viewers | wc -l)" = 1 ] || fail "$(viewers | wc -l) viewers, not one"
wait_colour AAAAAA 200 || fail "no surname prompt in the window"
grab "$work/prompt.png"
[ "$(size_of "$work/prompt.png")" = 720x400 ] || fail "the text window is $(size_of "$work/prompt.png"), not 720x400"
echo "infotest_a without a terminal opened a 720x400 window"

# The surname in Cyrillic, one key at a time, as a Ukrainian layout types it.
type_keys "Шевченко"
xdotool key Return
wait_colour 0000AA 100000 || fail "the title page is not blue"
grab "$work/title.png"
blue=$(count_of "$work/title.png" 0000AA)
yellow=$(count_of "$work/title.png" FFFF55)
[ "${yellow:-0}" -gt 1000 ] || fail "the title page has ${yellow:-0} yellow pixels"
echo "title page: $blue blue and $yellow yellow pixels"

# Blink: pictures taken until two differ. They differ only in the rows of
# the blinking cells (rows 7 and 8: "ТЕСТ"; row 25: the Enter line, with the
# cursor after it), and there they do.
found=""
grab "$work/blink0.png"
for i in $(seq 1 100); do
  grab "$work/blink$i.png"
  if [ "$(differ_in "$work/blink0.png" "$work/blink$i.png" 720x32+0+96)" != 0 ]; then
    found=$i
    break
  fi
  sleep 0.05
done
[ -n "$found" ] || fail "the blinking words of the title page never blinked"
outside_top=$(differ_in "$work/blink0.png" "$work/blink$found.png" 720x96+0+0)
outside_middle=$(differ_in "$work/blink0.png" "$work/blink$found.png" 720x256+0+128)
[ "$outside_top" = 0 ] && [ "$outside_middle" = 0 ] ||
  fail "pictures of the title page differ outside the blinking rows ($outside_top, $outside_middle pixels)"
echo "title page: two pictures differ only in the blinking rows"

# The whole test: 36 answers on one line, then the result screen.
xdotool key Return
answers=""
for _ in $(seq 36); do answers+="1 "; done
xdotool type "$answers"
xdotool key Return
for _ in $(seq 200); do
  last=$(ls "$work/shots" | grep 'text\.txt$' | tail -n1)
  [ -n "$last" ] && grep -q "Шевченко" "$work/shots/$last" && break
  sleep 0.1
done
grep -q "Шевченко" "$work/shots/$last" || fail "the surname is not on the result screen: $(cat "$work/shots/$last")"
echo "the Cyrillic surname is on the result screen"
# The window and the picture shot of the same screen are the same picture,
# but for the cursor the window blinks while it waits (one cell's two lines).
sleep 0.3
grab "$work/result.png"
shot="$work/shots/${last%.txt}.png"
[ "$(size_of "$shot")" = 720x400 ] || fail "the text shot is $(size_of "$shot")"
d=$(compare -metric AE "$work/result.png" "$shot" null: 2>&1)
[ "$d" -le 18 ] || fail "the window and the shot $shot differ in $d pixels"
echo "the window shows what the text shot $(basename "$shot") shows"

xdotool key Return
wait_end "$pid" || fail "infotest_a did not end after its last Enter"
[ "$code" = 0 ] || fail "infotest_a exit code $code: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "infotest_a wrote to its standard output: $(cat "$work/out")"
# The last screen stays until a key is pressed in the window.
sleep 0.5
[ "$(viewers | wc -l)" = 1 ] || fail "the result screen did not stay up after the end"
xdotool windowfocus --sync "$window" key space
wait_viewers 0 || fail "the last screen stayed after a key"
echo "a whole test answered: exit code 0; the last screen stayed until a key"

# --- Ctrl+C in the window: Ctrl-Break ---
"$bin/infotest_b" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
pids+=("$pid")
wait_window '^infotest_b$' || fail "infotest_b opened no window: $(cat "$work/err")"
xdotool windowfocus --sync "$window"
wait_colour AAAAAA 100 || fail "infotest_b shows nothing"
xdotool key ctrl+c
wait_end "$pid" || fail "infotest_b did not end on Ctrl+C"
[ "$code" = 255 ] || fail "infotest_b after Ctrl+C: exit code $code, not 255"
wait_viewers 0 || fail "the window stayed after Ctrl-Break"
echo "Ctrl+C in the window: exit code 255, the window gone"

# --- ticketdraw: text, graphics, text in one window ---
UROK_SEED=7 "$bin/ticketdraw" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
pids+=("$pid")
wait_window '^ticketdraw$' || fail "ticketdraw opened no window: $(cat "$work/err")"
xdotool windowfocus --sync "$window"
viewer=$(viewers)
[ "$(echo "$viewer" | wc -l)" = 1 ] || fail "ticketdraw has $(echo "$viewer" | wc -l) viewers"
# The first title screen: green dots, 640x480.
wait_colour 00AA00 10000 || fail "no graphic title screen in the window"
grab "$work/graphics.png"
[ "$(size_of "$work/graphics.png")" = 640x480 ] || fail "the graphics picture is $(size_of "$work/graphics.png")"
xdotool key Return
wait_colour FF55FF 1000 || fail "no second title screen"
xdotool key Return
# The draw loop's surname prompt: red text, 720x400, in the same viewer.
wait_colour AA0000 100 || fail "no text screen after the title screens"
grab "$work/text.png"
[ "$(size_of "$work/text.png")" = 720x400 ] || fail "the text picture after graphics is $(size_of "$work/text.png")"
[ "$(viewers)" = "$viewer" ] || fail "the viewer changed: $viewer, then $(viewers)"
echo "ticketdraw: text, graphics 640x480, text 720x400 in one window"
type_keys "Іван"
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.5
# The answer's echo is grey on grey: typed without looking.
xdotool type n
xdotool key Return
wait_end "$pid" || fail "ticketdraw did not end"
[ "$code" = 0 ] || fail "ticketdraw exit code $code: $(cat "$work/err")"
[ "$(viewers)" = "$viewer" ] || fail "ticketdraw's last screen did not stay in its window"
xdotool windowfocus --sync "$window" key space
wait_viewers 0 || fail "ticketdraw's last screen stayed after a key"
echo "ticketdraw ended with 0 in the same window"

# --- UROK_TEXT=window with no display: a message and exit code 1 ---
env -u DISPLAY UROK_TEXT=window "$bin/infotest_a" </dev/null >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "UROK_TEXT=window without a display: exit code $code"
grep -q "UROK_TEXT=window" "$work/err" || fail "no message: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "output without a window: $(cat "$work/out")"
# The default without a display: the dump.
env -u DISPLAY "$bin/infotest_a" </dev/null >"$work/out" 2>"$work/err"
grep -q "ПРIЗВИЩЕ\|ПРІЗВИЩЕ" "$work/out" || fail "no dump without a display: $(cat "$work/out")"
echo "without a display: UROK_TEXT=window refused with a message, the default is the dump"
echo "all checks passed"
