#!/usr/bin/env python3
"""Runs a program on a private X display managed by openbox, as a desktop with a window manager
runs the program's windows.

    run_under_openbox.py PROGRAM [ARGUMENT...]

Exit status: the program's, or 77 when Xvfb or openbox cannot be started here (the test is then
skipped). Every process started here is ended before this script ends.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from run_atspi_check import SKIP, Children, Skip, die_with_parent, start_x_server

LOGS = None


def log_of(name):
    """What a child started here has written so far."""
    try:
        with open(os.path.join(LOGS, name + ".log"), "rb") as log:
            return log.read().decode(errors="replace").strip()
    except OSError:
        return ""


def wait_for_window_manager(env, openbox):
    """Until the window manager has announced itself on the root window."""
    xprop = shutil.which("xprop")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if openbox.poll() is not None:
            raise Skip("openbox ended (status %s): %s" % (openbox.returncode, log_of("openbox")))
        if xprop is None:
            time.sleep(2)  # no way to ask: give it the time it takes
            return
        result = subprocess.run([xprop, "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                capture_output=True, stdin=subprocess.DEVNULL)
        if b"window id" in result.stdout:
            return
        time.sleep(0.1)
    raise Skip("openbox did not take the display")


def run(argv, children, folder):
    env = {key: value for key, value in os.environ.items()
           if key not in ("WAYLAND_DISPLAY", "DISPLAY", "SESSION_MANAGER")}
    for name in ("home", "config", "run"):
        os.makedirs(os.path.join(folder, name), mode=0o700, exist_ok=True)
    env.update(HOME=os.path.join(folder, "home"), XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_RUNTIME_DIR=os.path.join(folder, "run"))
    env["DISPLAY"] = start_x_server(children, env)
    openbox = shutil.which("openbox")
    if openbox is None:
        raise Skip("no openbox")
    wm = children.start("openbox", [openbox, "--sm-disable"], env)
    wait_for_window_manager(env, wm)
    program_env = dict(env, QT_QPA_PLATFORM="xcb")
    return subprocess.run(argv, env=program_env, stdin=subprocess.DEVNULL,
                          preexec_fn=die_with_parent).returncode


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = tempfile.mkdtemp(prefix="korvane-openbox-")
    global LOGS
    logs = LOGS = os.path.join(folder, "logs")
    os.makedirs(logs)
    children = Children(logs)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    status = 1
    try:
        status = run(sys.argv[1:], children, folder)
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        status = SKIP
    finally:
        if status not in (0, SKIP):
            children.show_logs()
        children.end_all()
        shutil.rmtree(folder, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
