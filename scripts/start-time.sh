#!/usr/bin/env bash
# Measures the desktop program's start under a virtual X display: the time
# from launching the process to the mapping of its main window, less the
# pauses its splash window keeps on purpose (the sum of its progress-line
# pauses). Runs the program RUNS times (default 5) after one warm-up run, on
# a settings folder of its own, and prints every run and the median. Exits 1
# when the median of the time beyond the pauses is over the limit.
#
# Needs xvfb-run and python3 (with the system's libX11).
# Usage: scripts/start-time.sh [BUILD_DIR] [RUNS (default 5)] [LIMIT_MS (default 300)]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${SKIMBOLT_BUILD_DIR:-$root/build}}"
runs="${2:-5}"
limit="${3:-300}"
program="$build/src/gui/skimbolt"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }

if [ -z "${SKIMBOLT_START_DISPLAY:-}" ]; then
  exec env SKIMBOLT_START_DISPLAY=1 xvfb-run -a -n "$((200 + $$ % 700))" -s "-screen 0 1280x900x24" \
    "$0" "$build" "$runs" "$limit"
fi

settings="$(mktemp -d)"
trap 'rm -rf "$settings"' EXIT

python3 - "$program" "$settings" "$runs" "$limit" <<'PY'
import ctypes, ctypes.util, os, select, signal, statistics, subprocess, sys, time

program, settings, runs, limit = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
# The splash's own pauses, in milliseconds (its progress lines, in order).
SPLASH_PAUSES_MS = 350 + 200 + 200 + 200 + 100 + 75 + 400

x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]

class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]

class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", MapEvent), ("pad", ctypes.c_long * 24)]

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
# A window may be gone before its name is read: such errors are ignored.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x.XDefaultRootWindow(display)
x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
x.XSync(display, 0)
fd = x.XConnectionNumber(display)

def name_of(window):
    name = ctypes.c_char_p()
    if x.XFetchName(display, window, ctypes.byref(name)) and name.value:
        return name.value.decode("utf-8", "replace")
    return ""

def one_run():
    """Milliseconds from launch to the splash's and to the main window's mapping."""
    event = Event()
    while x.XPending(display):
        x.XNextEvent(display, ctypes.byref(event))
    start = time.monotonic()
    child = subprocess.Popen([program, "--config", settings], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    splash = main = None
    first_window = None
    deadline = start + 30
    try:
        while main is None and time.monotonic() < deadline:
            if not x.XPending(display):
                select.select([fd], [], [], 0.05)
                continue
            x.XNextEvent(display, ctypes.byref(event))
            if event.type != MAP_NOTIFY:
                continue
            at = (time.monotonic() - start) * 1000
            window = event.map.window
            if first_window is None:
                first_window, splash = window, at
            elif window != first_window and name_of(window).startswith("Skimbolt"):
                main = at
    finally:
        child.send_signal(signal.SIGKILL)
        child.wait()
    if main is None:
        sys.exit("the main window did not show within 30 s")
    return splash, main

one_run()  # warm-up: the settings folder is created, the files are cached
beyond = []
for n in range(runs):
    splash, main = one_run()
    beyond.append(main - SPLASH_PAUSES_MS)
    print(f"run {n + 1}: splash at {splash:.0f} ms, main window at {main:.0f} ms, "
          f"{main - SPLASH_PAUSES_MS:.0f} ms beyond the splash's pauses ({SPLASH_PAUSES_MS} ms)")
median = statistics.median(beyond)
print(f"median of {runs}: {median:.0f} ms beyond the splash's pauses (limit {limit} ms)")
sys.exit(0 if median <= limit else 1)
PY
