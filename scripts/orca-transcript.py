#!/usr/bin/python3
"""What Orca says through a whole job: a Tab round, Browse by typing a path
(a refused one first), arrows and a selection in the file list, Convert and
the end of the run, over a folder of four names and MORE DOS names (20,000
unless given), enough to flood a reader that is sent an event a file.
Needs orca, installed by hand (the tests do not). Builds nothing.

Usage: scripts/orca-transcript.py [PROGRAM] [OUT.txt] [MORE]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import ScreenReaderTest as reader  # noqa: E402

INSIDE = "ZAMBLIX_ORCA_BUS"


def press(*keys, pause=1.2):
    for key in keys:
        reader.xdotool("key", key)
        time.sleep(pause)


def with_ctrl(key):
    """key with Ctrl held as a person holds it: past the time Orca reads it."""
    reader.xdotool("keydown", "ctrl")
    reader.xdotool("key", key)
    time.sleep(1.2)
    reader.xdotool("keyup", "ctrl")


def transcript(program, out, more):
    work = tempfile.mkdtemp(prefix="zamblix-orca-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "letters"))
    archive = os.path.join(work, "archive")
    # "Договор.doc" as DOS wrote it, a DOS "Па", two plain names.
    reader.make_folder(archive.encode(), [b"a.txt", b"b.txt", b"\x8f\xa0.txt",
                                          b"\x84\xae\xa3\xae\xa2\xae\xe0.doc"] +
                       [b"\x8f\xa8\xb1\xac\xae %05d.txt" % i for i in range(more)])  # Писмо
    session = reader.Session(program, home)
    log = os.path.join(work, "orca.out")
    orca_home = os.path.join(work, "orca-home")
    os.makedirs(orca_home)
    orca = session.start(["orca", "--replace", "--debug-file=" + log],
                         env=dict(os.environ, HOME=orca_home),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(8)
    try:
        window = reader.window_id("Quinterel")
        reader.xdotool("windowfocus", "--sync", window)
        time.sleep(2)
        press(*["Tab"] * 6)
        press("alt+b", pause=3)
        reader.xdotool("windowfocus", "--sync", reader.window_id("Select folder :"))
        time.sleep(2)
        press("Right", "Down", "Up", "Left", "Tab", "ctrl+a")
        reader.xdotool("type", "--delay", "30", "/nowhere")
        press("Return", "ctrl+a")
        reader.xdotool("type", "--delay", "30", archive)
        press("Return", pause=3)
        reader.xdotool("windowfocus", "--sync", window)
        press("Tab", "Tab", "Down", "Down", "Down", "Up", "shift+Down")
        with_ctrl("Home")
        with_ctrl("End")
        press("alt+c", pause=8 + more // 1000)
    finally:
        orca.send_signal(signal.SIGINT)  # so that it writes out its log
        try:
            orca.wait(10)
        except subprocess.TimeoutExpired:
            pass
        session.close()
        with open(log, errors="replace") as debug:
            spoken = [line.split("SPEECH OUTPUT: ", 1)[1].split("{", 1)[0].rstrip()
                      for line in debug if "SPEECH OUTPUT: " in line]
        shutil.rmtree(work, ignore_errors=True)
    with open(out, "w") as text:
        text.write("\n".join(spoken) + "\n")
    print("Orca's speech: " + out)


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/app/zamblix")
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "orca-transcript.txt")
    more = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
    if not shutil.which("orca"):
        print("orca is not installed: apt-get install --no-install-recommends orca")
        return 1
    if os.environ.get(INSIDE) != "1":
        runtime = tempfile.mkdtemp(prefix="zamblix-runtime-")
        env = dict(os.environ, **{INSIDE: "1"}, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        try:
            return subprocess.call(["dbus-run-session", "--", sys.executable,
                                    os.path.abspath(__file__), program, out, str(more)],
                                   env=env)
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
    transcript(program, out, more)
    return 0


if __name__ == "__main__":
    sys.exit(main())
