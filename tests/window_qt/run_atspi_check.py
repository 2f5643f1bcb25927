#!/usr/bin/env python3
"""Shows the main window on a private X display with a private session and accessibility bus, and
runs the AT-SPI check against it.

    run_atspi_check.py --window PROGRAM --check PROGRAM [--timeout SECONDS]

PROGRAM of --window shows the main window until its standard input closes and prints "shown";
PROGRAM of --check walks the window's accessible tree (given --pid), then takes the user's journey
through it in a folder of its own (given --journey). Exit status: the check's,
or 77 when the X server or the buses cannot be started here (the test is then skipped).
Every process started here is ended before this script ends.
"""

import argparse
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
PR_SET_PDEATHSIG = 1

BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
REGISTRIES = ("/usr/libexec/at-spi2-registryd", "/usr/lib/at-spi2-core/at-spi2-registryd")


class Skip(Exception):
    pass


class Children:
    """The processes started here, each in its own process group, ended in reverse order."""

    def __init__(self, logs):
        self.logs = logs
        self.started = []

    def start(self, name, argv, env, **kwargs):
        log = open(os.path.join(self.logs, name + ".log"), "wb")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=env, stderr=log, start_new_session=True,
                                   preexec_fn=die_with_parent, **kwargs)
        self.started.append((name, process, log))
        return process

    def end_all(self):
        for name, process, log in reversed(self.started):
            end(process)
            log.close()
        self.started.clear()

    def show_logs(self):
        for name, _, log in self.started:
            log.flush()
        for entry in sorted(os.listdir(self.logs)):
            with open(os.path.join(self.logs, entry), "rb") as log:
                text = log.read().decode(errors="replace").strip()
            if text:
                print("--- %s ---\n%s" % (entry, text))


def die_with_parent():
    """In a child before it starts its program: it is killed when this script dies, however."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    except (OSError, AttributeError):
        pass


def end(process, grace=5.0):
    """Ends a process started in its own session, and whatever it started in its group."""
    if process.poll() is None:
        signal_group(process, signal.SIGTERM)
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    # The group may outlive its leader (a bus the launcher started).
    signal_group(process, signal.SIGKILL)
    if process.poll() is None:
        process.wait(grace)


def signal_group(process, number):
    try:
        os.killpg(process.pid, number)
    except (ProcessLookupError, PermissionError):
        pass


def read_line(stream, process, timeout, what):
    """One line from a child's pipe, within timeout seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    fd = stream.fileno() if hasattr(stream, "fileno") else stream
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise Skip("%s: nothing within %g s" % (what, timeout))
        ready, _, _ = select.select([fd], [], [], remaining)
        if not ready:
            continue
        chunk = os.read(fd, 1)
        if not chunk:
            raise Skip("%s ended (status %s)" % (what, process.poll()))
        data += chunk
    return data.decode().strip()


def find_program(candidates):
    for path in candidates:
        if os.access(path, os.X_OK):
            return path
    return None


def start_x_server(children, env):
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        raise Skip("no Xvfb")
    read_end, write_end = os.pipe()
    # No reset when its last client leaves: a reset (after a probe such as xprop disconnects)
    # drops the connections being made at that moment, and the next program then fails to open
    # the display.
    try:
        process = children.start(
            "xvfb",
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"],
            env, pass_fds=(write_end,))
    finally:
        os.close(write_end)
    try:
        number = read_line(read_end, process, 20, "Xvfb")
    finally:
        os.close(read_end)
    return ":" + number


def start_session_bus(children, env, folder):
    daemon = shutil.which("dbus-daemon")
    if daemon is None:
        raise Skip("no dbus-daemon")
    process = children.start(
        "dbus-daemon",
        [daemon, "--session", "--nofork", "--nopidfile", "--print-address",
         "--address=unix:path=" + os.path.join(folder, "session-bus")],
        env, stdout=subprocess.PIPE)
    return read_line(process.stdout, process, 20, "dbus-daemon")


def bus_call(env, destination, path, method, *arguments, timeout=5):
    """A method call on the session bus; its reply, or None."""
    try:
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=2000",
             "--dest=" + destination, path, method, *arguments],
            env=env, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return result.stdout.decode(errors="replace") if result.returncode == 0 else None


def start_accessibility_bus(children, env):
    launcher = find_program(BUS_LAUNCHERS)
    registry = find_program(REGISTRIES)
    if launcher is None or registry is None or shutil.which("dbus-send") is None:
        raise Skip("no AT-SPI bus launcher, registry or dbus-send")
    children.start("at-spi-bus-launcher", [launcher, "--launch-immediately", "--a11y=1"], env)
    # Asked whether the launcher owns its name yet; a call to the name itself would make the
    # session bus start a second launcher of its own.
    deadline = time.monotonic() + 20
    while "boolean true" not in (bus_call(env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus.NameHasOwner",
                                          "string:org.a11y.Bus") or ""):
        if time.monotonic() > deadline:
            raise Skip("the accessibility bus launcher did not start")
        time.sleep(0.1)
    if bus_call(env, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress") is None:
        raise Skip("the accessibility bus did not start")
    children.start("at-spi2-registryd", [registry], env)


def run(args, children, folder):
    env = {key: value for key, value in os.environ.items()
           if key not in ("AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "WAYLAND_DISPLAY", "DISPLAY",
                          "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORMTHEME",
                          "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION")}
    for name in ("home", "config", "data", "run", "tmp", "journey"):
        os.makedirs(os.path.join(folder, name), mode=0o700, exist_ok=True)
    env.update(HOME=os.path.join(folder, "home"), XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_DATA_HOME=os.path.join(folder, "data"), XDG_RUNTIME_DIR=os.path.join(folder, "run"),
               TMPDIR=os.path.join(folder, "tmp"))

    env["DISPLAY"] = start_x_server(children, env)
    env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(children, env, folder)
    start_accessibility_bus(children, env)

    window_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                      QT_ACCESSIBILITY="1")
    window = children.start("window", [args.window], window_env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        line = read_line(window.stdout, window, args.timeout, "the window program")
    except Skip as failure:
        print("FAULT: %s" % failure)
        return 1
    if line != "shown":
        print("FAULT: the window program said %r" % line)
        return 1

    try:
        check = subprocess.run([args.check, "--pid", str(window.pid), "--timeout",
                                str(args.timeout), "--journey", os.path.join(folder, "journey")],
                               env=env, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent,
                               timeout=args.timeout + 30)
    except subprocess.TimeoutExpired:
        print("FAULT: the check did not end")
        return 1

    # The window ends when its input closes.
    window.stdin.close()
    try:
        window.wait(args.timeout)
    except subprocess.TimeoutExpired:
        print("FAULT: the window program did not end when told")
        return 1
    if window.returncode != 0:
        print("FAULT: the window program ended with status %d" % window.returncode)
        return 1
    return check.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--window", required=True)
    parser.add_argument("--check", required=True)
    parser.add_argument("--timeout", type=int, default=60)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="korvane-atspi-")
    logs = os.path.join(folder, "logs")
    os.makedirs(logs)
    children = Children(logs)
    # A termination from outside (a test timeout) still ends every child.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    status = 1
    try:
        status = run(args, children, folder)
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
