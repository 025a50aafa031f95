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
