# Shared by the tests that open windows on an X server of their own: sourced.
# viewers_on DISPLAY prints the process ids of the live window viewers on that
# display, never those of other tests' displays.
viewers_on() {
  local p
  for p in $(pgrep -x urok-view); do
    [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = Z ] && continue
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "DISPLAY=$1" && echo "$p"
  done
}

# start_xvfb FOLDER SIZE [XVFB OPTIONS...]: starts a private X server with one
# screen of SIZE (WxHxDEPTH) on a free display, its number reported through
# FOLDER/displayfd. Sets `xvfb` (its process id) and `display` (":N"); the
# caller stops it. Waits up to 10 s for the server.
start_xvfb() {
  local folder=$1 size=$2
  shift 2
  exec 3>"$folder/displayfd"
  Xvfb -displayfd 3 "$@" -screen 0 "$size" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$folder/displayfd" ] && break
    sleep 0.1
  done
  display=":$(head -n1 "$folder/displayfd")"
}

# wait_viewers_on DISPLAY N: waits up to 30 s (a busy machine starts windows
# slowly) until N viewers are live on the display; false if they never are.
wait_viewers_on() {
  for _ in $(seq 300); do
    [ "$(viewers_on "$1" | wc -l)" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_window NAME_PATTERN: waits up to 30 s for a window whose name matches
# and sets `window` to its id; false if none comes.
wait_window() {
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name "$1" 2>/dev/null | head -n1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
