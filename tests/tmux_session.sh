# Shared by the tests that drive a program through a real terminal: sourced
# after setting `session` (the tmux session name). It skips the test (exit 77)
# when tmux is missing, makes a work folder and a private tmux server that are
# removed on exit, and gives the helpers below. Every wait is bounded.
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: skipped"
  exit 77
fi
export LANG=C.UTF-8
session=${session:-run}

work=$(mktemp -d)
socket="urok-$session-$$"
T() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  T kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g escape-time 0
set -g status off
CONF

screen() { T capture-pane -p -t "$session"; }
# Shows more on a failure when the test defines it.
fail_details() { :; }
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  screen
  echo "----------------"
  fail_details
  exit 1
}
row() { screen | sed -n "${1}p" | sed 's/ *$//'; }
# Waits up to 10 s until the screen shows the text.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited for: $1"
}
keys() { T send-keys -t "$session" -l "$1"; }
enter() { T send-keys -t "$session" Enter; }
