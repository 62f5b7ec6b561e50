#!/usr/bin/env bash
# Screenshots of the desktop program walking the bundled demo web, made under
# a virtual X display: English and French, the blue, silver and black colour
# schemes, during and after the walk; then the options dialog (Ctrl+T) and
# the rule editor (Settings tab, Black-list, a rule opened with Ctrl+Ins, its
# expression tab), each window alone. Writes docs/screenshots/*.png.
#
# Needs xvfb-run, xdotool and ImageMagick's import (scripts/deps.sh installs
# them). Usage: scripts/screenshots.sh [BUILD_DIR] [all|walk|dialogs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${SKIMBOLT_BUILD_DIR:-$root/build}}"
set_="${2:-all}"
program="$build/src/gui/skimbolt"
out="$root/docs/screenshots"
mkdir -p "$out"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }

if [ -z "${SKIMBOLT_SCREENSHOT_DISPLAY:-}" ]; then
  # Re-run this script inside a virtual display of 1400x900.
  # A display number of its own (the first free one from a number drawn from
  # the process id), so that runs side by side on one machine do not meet.
  exec env SKIMBOLT_SCREENSHOT_DISPLAY=1 xvfb-run -a -n "$((200 + $$ % 700))" -s "-screen 0 1400x900x24" \
    "$0" "$build" "$set_"
fi

# One run: NAME LANG SCHEME SPEED DURING(yes/no) [stats: after the walk, show
# the statistics page and the Settings tab of the ribbon]
shoot() {
  local name="$1" lang="$2" scheme="$3" speed="$4" during="$5" extra="${6:-}"
  local log
  log="$(mktemp)"
  local pid="" wid=""
  # A second try when the program could not reach the display (seen once
  # right after the previous program closed).
  for attempt in 1 2; do
    "$program" --demo --lang "$lang" --set "ColorScheme=$scheme" --set "AgentSpeedFactor=$speed" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
      wid="$(xdotool search --onlyvisible --name '^Skimbolt' 2>/dev/null | tail -1 || true)"
      [ -n "$wid" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$wid" ] && break
    echo "no window for $name (try $attempt)" >&2
    cat "$log" >&2
    kill "$pid" 2>/dev/null || true
    sleep 1
  done
  [ -n "$wid" ] || return 1
  sleep 1.5  # the splash has gone, the window is painted
  xdotool windowmove "$wid" 0 0 windowsize "$wid" 1400 900
  xdotool windowfocus --sync "$wid"
  sleep 0.5
  xdotool key ctrl+e
  if [ "$during" = yes ]; then
    sleep 2
    import -window root "$out/$name-walking.png"
  fi
  # The walk ends by itself: the end-of-walk report comes up.
  sleep 12
  import -window root "$out/$name-report.png"
  xdotool key Return
  sleep 1
  import -window root "$out/$name-after.png"
  if [ "$extra" = stats ]; then
    # The window is 1400x900 at 0,0: the first tab of the right pager and the
    # ribbon's second tab sit at these points in both languages.
    xdotool mousemove 1040 141 click 1
    sleep 0.3
    xdotool mousemove 225 16 click 1
    sleep 0.8
    import -window root "$out/$name-statistics.png"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$log"
}

# Waits for a visible window whose title matches $1 and that is not among the
# ids in $2; prints its id.
wait_window() {
  local pattern="$1" known="${2:-}" wid=""
  for _ in $(seq 1 100); do
    for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true); do
      case " $known " in *" $id "*) ;; *) wid="$id" ;; esac
    done
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || return 1
  echo "$wid"
}

# One run for the dialogs: NAME LANG SCHEME. The demo session is open
# behind them; nothing is walked.
shoot_dialogs() {
  local name="$1" lang="$2" scheme="$3"
  local log
  log="$(mktemp)"
  "$program" --demo --lang "$lang" --set "ColorScheme=$scheme" >"$log" 2>&1 &
  local pid=$!
  local main
  main="$(wait_window '^Skimbolt')" || { echo "no window for $name" >&2; cat "$log" >&2; kill "$pid"; return 1; }
  sleep 1.5
  xdotool windowmove "$main" 0 0 windowsize "$main" 1400 900
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  sleep 0.5
  # The options dialog, as the Options command opens it.
  local before
  before="$(xdotool search --onlyvisible --name . 2>/dev/null | tr '\n' ' ')"
  xdotool key ctrl+t
  local options
  options="$(wait_window . "$before")" || { echo "no options dialog for $name" >&2; kill "$pid"; return 1; }
  sleep 0.8
  import -window "$options" "$out/$name-options.png"
  xdotool windowactivate --sync "$options" 2>/dev/null || xdotool windowfocus --sync "$options"
  xdotool key Escape
  sleep 0.5
  # The rule editor: the Settings tab, its Black-list button (the window is
  # 1400x900 at 0,0: both sit at these points in both languages), then the
  # third rule of the list opened with Ctrl+Ins.
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  xdotool mousemove 225 16 click 1
  sleep 0.5
  before="$(xdotool search --onlyvisible --name . 2>/dev/null | tr '\n' ' ')"
  xdotool mousemove 168 60 click 1
  local manager
  manager="$(wait_window . "$before")" || { echo "no rule manager for $name" >&2; kill "$pid"; return 1; }
  sleep 0.5
  xdotool windowactivate --sync "$manager" 2>/dev/null || xdotool windowfocus --sync "$manager"
  xdotool key Home Down Down
  before="$(xdotool search --onlyvisible --name . 2>/dev/null | tr '\n' ' ')"
  xdotool key ctrl+Insert
  local editor
  editor="$(wait_window . "$before")" || { echo "no rule editor for $name" >&2; kill "$pid"; return 1; }
  sleep 0.5
  # Its second tab holds the expression.
  xdotool windowactivate --sync "$editor" 2>/dev/null || xdotool windowfocus --sync "$editor"
  xdotool key ctrl+Tab
  sleep 0.5
  import -window "$editor" "$out/$name-rule-editor.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$log"
}

if [ "$set_" != dialogs ]; then
  shoot en-blue en 0 4 yes
  shoot fr-blue fr 0 4 yes
  shoot en-silver en 1 0 no stats
  shoot en-black en 2 4 yes
  shoot fr-black fr 2 0 no stats
fi
if [ "$set_" != walk ]; then
  shoot_dialogs en-blue en 0
  shoot_dialogs fr-silver fr 1
fi
echo "screenshots in $out"
