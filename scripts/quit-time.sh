#!/usr/bin/env bash
# Measures how long the desktop program takes to end once its main window has
# closed, under a virtual X display: the demo session is opened, optionally
# walked (its end report dismissed), then the window is asked to close the
# way a window manager does (WM_DELETE_WINDOW), the close confirmation is
# answered Yes, and the time from the window's disappearance to the end of
# the process is printed. Exits 1 when a run takes longer than the limit.
#
# Needs xvfb-run, xdotool and python3 (with the system's libX11).
# Usage: scripts/quit-time.sh [BUILD_DIR] [LIMIT_MS (default 1000)]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${SKIMBOLT_BUILD_DIR:-$root/build}}"
limit="${2:-1000}"
program="$build/src/gui/skimbolt"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }

if [ -z "${SKIMBOLT_QUIT_DISPLAY:-}" ]; then
  exec env SKIMBOLT_QUIT_DISPLAY=1 xvfb-run -a -n "$((200 + $$ % 700))" -s "-screen 0 1280x900x24" \
    "$0" "$build" "$limit"
fi

now_ms() { date +%s%3N; }

# Sends WM_DELETE_WINDOW to window $1, as a window manager's close button does.
ask_close() {
  python3 - "$1" <<'EOF'
import ctypes, ctypes.util, sys
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
event = Event()
event.client.type = 33  # ClientMessage
event.client.window = int(sys.argv[1])
event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.client.format = 32
event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.client.data[1] = 0  # CurrentTime
x.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
EOF
}

# The visible top-level windows whose title matches $1.
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# One run: NAME WALK(yes/no). Prints the time and returns 1 over the limit.
run() {
  local name="$1" walk="$2" log pid wid=""
  log="$(mktemp)"
  "$program" --demo --set AlertOnAffinity=false --set AlertOnThreads=false >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    wid="$(windows '^Skimbolt' | tail -1)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "$name: no window" >&2; cat "$log" >&2; kill "$pid"; return 1; }
  sleep 1.5  # the splash has gone and the start-up work has run
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  if [ "$walk" = yes ]; then
    xdotool key ctrl+e
    # The end report comes up as a second window; Return dismisses it.
    for _ in $(seq 1 600); do
      [ "$(windows . | wc -l)" -gt 1 ] && break
      sleep 0.1
    done
    sleep 0.3
    xdotool key Return
    sleep 0.5
  fi
  local before
  before="$(windows . | wc -l)"
  ask_close "$wid"
  # The close confirmation of a session with sites (a new window): Yes is its default.
  sleep 0.5
  if [ "$(windows . | wc -l)" -gt "$before" ]; then xdotool key Return; fi
  local gone="" ended=""
  for _ in $(seq 1 2000); do
    if [ -z "$gone" ] && [ -z "$(windows '^Skimbolt')" ]; then gone="$(now_ms)"; fi
    if ! kill -0 "$pid" 2>/dev/null; then ended="$(now_ms)"; break; fi
    sleep 0.01
  done
  if [ -z "$ended" ]; then
    echo "$name: the process is still running 20 s after the close" >&2
    kill "$pid"
    return 1
  fi
  wait "$pid" || true
  [ -n "$gone" ] || gone="$ended"
  local took=$((ended - gone))
  echo "$name: the process ended $took ms after its window closed (limit $limit ms)"
  rm -f "$log"
  [ "$took" -le "$limit" ]
}

status=0
run idle no || status=1
run walked yes || status=1
exit "$status"
