#!/usr/bin/python3
"""The window and the folder picker as a screen reader meets them: the program
on a virtual display of its own, over a private session and accessibility bus,
asked and driven from outside the process through AT-SPI.

Usage: ScreenReaderTest.py PROGRAM            the checks; exit 77 when skipped
       ScreenReaderTest.py PROGRAM --bench N  time a screen reader's first
                                              questions to a list of N lines
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
SKIPPED = 77
INSIDE = "ZAMBLIX_SCREEN_READER_BUS"
HANG_BOUND = 5.0  # seconds without an answer that only a hang explains


def missing_tools():
    missing = [tool for tool in ("dbus-run-session", "Xvfb", "xdotool") if not shutil.which(tool)]
    missing += [path for path in (LAUNCHER, REGISTRY) if not os.path.exists(path)]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    return missing


def has_owner(bus, name):
    """Whether name is taken on bus, asked without activating its service."""
    reply = subprocess.run(
        ["dbus-send", bus, "--dest=org.freedesktop.DBus", "--print-reply=literal",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
        capture_output=True, text=True)
    return reply.returncode == 0 and "true" in reply.stdout


class Session:
    """A virtual display, the accessibility bus and registry, and the program."""

    def __init__(self, program, home):
        # Now and then, on a loaded machine, the display or the registry never
        # comes up: a fresh display, bus and registry do. The program itself is
        # started only once they are there, and what it answers is never retried.
        for attempt in range(3):
            self.processes = []
            self.program = None
            self.work = tempfile.mkdtemp(prefix="zamblix-a11y-")
            try:
                self.start_session(program, home)
                return
            except RuntimeError as failure:
                print("setting up the session failed (%s)%s" % (
                    failure, ", trying again" if attempt < 2 else ""))
                self.close()
                if attempt == 2:
                    raise

    def start_session(self, program, home):
        # A display number nothing holds, as xvfb-run picks one.
        display = next(str(number) for number in range(90, 400)
                       if not os.path.exists("/tmp/.X%d-lock" % number))
        self.start(["Xvfb", ":" + display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   stderr=open(os.path.join(self.work, "display.log"), "w"))
        os.environ["DISPLAY"] = ":" + display
        # The bus launcher and the registry find each other through the display:
        # it must take connections before either starts.
        self.wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"],
                                             capture_output=True).returncode == 0,
                      "display :" + display, log=os.path.join(self.work, "display.log"))
        self.start([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        # Asked without starting it, as a second launcher would fight this one.
        self.wait_for(lambda: has_owner("--session", "org.a11y.Bus"), "accessibility bus")
        address = subprocess.run(
            ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply=literal",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True,
            check=True).stdout.strip()
        registry_log = os.path.join(self.work, "registry.log")
        self.start([REGISTRY], stdout=open(registry_log, "w"), stderr=subprocess.STDOUT)
        self.wait_for(lambda: has_owner("--bus=" + address, "org.a11y.atspi.Registry"),
                      "accessibility registry", seconds=30,
                      log=registry_log)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   HOME=home, LC_ALL="C.UTF-8")
        self.log = open(os.path.join(self.work, "program.log"), "w")
        # Started in the home folder, which holds no files: an empty folder
        # text lists it.
        self.program = self.start([program], env=env, cwd=home, stdout=self.log,
                                  stderr=subprocess.STDOUT)

    def start(self, command, **options):
        process = subprocess.Popen(command, **options)
        self.processes.append(process)
        return process

    @staticmethod
    def wait_for(condition, what, seconds=20, log=None):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.1)
        said = ""
        if log is not None:
            with open(log) as text:
                said = "; it said: " + text.read()[-500:]
        raise RuntimeError("no " + what + said)

    def program_log(self):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()

    def close(self):
        if self.program is not None and self.program.poll() not in (None, 0):
            print("the program ended with %s:\n%s" % (self.program.returncode, self.program_log()))
        for process in reversed(self.processes):  # the program first, the display last
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


class Bus:
    """The program as pyatspi sees it, with the events it sends."""

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        self.listener = lambda event: self.events.append(self.record(event))
        pyatspi.Registry.registerEventListener(
            self.listener, "object:text-changed", "object:text-caret-moved",
            "object:text-selection-changed", "object:state-changed",
            "object:property-change:accessible-value", "focus:")

    def record(self, event):
        try:
            role, name = event.source.getRole(), event.source.name
        except Exception:  # the source went away meanwhile
            role, name = None, ""
        return {"type": str(event.type), "source": event.source, "role": role, "name": name,
                "detail1": event.detail1, "detail2": event.detail2, "data": event.any_data}

    def pump(self, seconds=0.3, until=None):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for _ in range(200):  # what is waiting, but never an endless run of idle calls
                if not self.context.iteration(False):
                    break
            if until is not None and until():
                return True
            time.sleep(0.02)
        return until is None

    def clear(self):
        self.pump(0.2)
        self.events = []

    def find_event(self, predicate, seconds=10):
        found = []

        def seen():
            found[:] = [event for event in self.events if predicate(event)]
            return bool(found)

        self.pump(seconds, seen)
        return found[0] if found else None

    def application(self, seconds=20):
        found = []

        def seen():
            desktop = self.pyatspi.Registry.getDesktop(0)
            found[:] = [app for app in desktop if app is not None and app.name.lower() == "zamblix"]
            return bool(found) and found[0].childCount > 0

        self.pump(seconds, seen)
        return found[0] if found else None

    def find(self, root, predicate, skip_roles=()):
        """The first object under root, depth first, that predicate accepts."""
        stack = [root]
        while stack:
            node = stack.pop(0)
            if node is None:
                continue
            if predicate(node):
                return node
            if node.getRole() in skip_roles:
                continue
            stack[0:0] = [node.getChildAtIndex(i) for i in range(node.childCount)]
        return None


def answer_within(bound, question):
    """question's answer, or raises if none came within bound seconds (a hang)."""
    result = {}

    def ask():
        try:
            result["answer"] = question()
        except Exception as error:  # noqa: BLE001 - reported as the answer
            result["error"] = error

    thread = threading.Thread(target=ask, daemon=True)
    thread.start()
    thread.join(bound)
    if thread.is_alive():
        raise TimeoutError("no answer: the program hangs")
    if "error" in result:
        raise result["error"]
    return result["answer"]


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, stdout=subprocess.DEVNULL)


def window_id(title):
    out = subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % title],
                         capture_output=True, text=True, timeout=20).stdout.split()
    return out[0]


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, condition, what, detail=""):
        if condition:
            self.passed += 1
            print("ok      " + what)
        else:
            self.failed += 1
            print("FAILED  " + what + (": " + str(detail) if detail else ""))
        return condition


def make_folder(path, names):
    os.makedirs(path, exist_ok=True)
    for name in names:
        with open(os.path.join(path, name), "wb") as file:
            file.write(b"x")


def notice(bus, starting, seconds=10):
    """The name of the first notice whose name starts with starting."""
    pyatspi = bus.pyatspi
    found = bus.find_event(lambda e: e["role"] == pyatspi.ROLE_NOTIFICATION and e["detail1"] and
                           e["name"].startswith(starting), seconds)
    return found and found["name"]


def browse_typed(bus, folder):
    """Browse, typing folder into the picker's path line."""
    xdotool("windowfocus", "--sync", window_id("Quinterel"), "key", "alt+b")
    xdotool("windowfocus", "--sync", window_id("Select folder :"), "key", "Tab", "ctrl+a")
    xdotool("type", "--delay", "5", folder)
    bus.clear()
    xdotool("key", "Return")


def run_checks(program):
    checks = Checks()
    check = checks.check
    work = tempfile.mkdtemp(prefix="zamblix-files-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "sub"))
    files = os.path.join(work, "x")
    # Three names, one a DOS name that the run renames.
    make_folder(files.encode(), [b"a.txt", b"b.txt", b"\x8f\xa8\xb1\xac\xae.txt"])  # Писмо
    one = os.path.join(work, "one")
    make_folder(one, ["only.txt"])
    # A run long enough to flood a screen reader with an event a file, one of
    # whose names is taken by a file of the new name.
    many = os.path.join(work, "many")
    make_folder(many.encode(), [b"\x8f\xa8\xb1\xac\xae %05d.txt" % i for i in range(20500)] +
                ["Писмо 00000.txt".encode()])
    session = Session(program, home)
    try:
        bus = Bus()
        pyatspi = bus.pyatspi
        app = bus.application()
        if not check(app is not None, "the program is on the accessibility bus"):
            return checks
        frame = app.getChildAtIndex(0)
        check(frame.getRole() == pyatspi.ROLE_FRAME and frame.name == "Quinterel",
              "the window is a frame named by its title", (frame.getRoleName(), frame.name))

        def named(role, name):
            return bus.find(frame, lambda node: node.getRole() == role and node.name == name)

        for caption in ("Browse", "Convert", "About", "Exit"):
            check(named(pyatspi.ROLE_PUSH_BUTTON, caption) is not None, "a button named " + caption)
        folder_field = named(pyatspi.ROLE_TEXT, "Folder containing the files :")
        memo = named(pyatspi.ROLE_TEXT, "Files found in this folder :")
        bar = named(pyatspi.ROLE_PROGRESS_BAR, "Progress")
        check(folder_field is not None, "the folder field is named by its label")
        check(memo is not None, "the file list is text named by its label")
        check(bar is not None, "the progress bar is named Progress")
        if memo is None or folder_field is None or bar is None:
            return checks
        states = memo.getState()
        check(states.contains(pyatspi.STATE_MULTI_LINE) and
              not states.contains(pyatspi.STATE_EDITABLE),
              "the file list is read-only multi-line text")
        check(bar.queryValue().currentValue == 0, "the bar stands at 0")

        # Cancelled at start, Browse lists the current folder, and says which.
        window = window_id("Quinterel")
        bus.clear()
        xdotool("windowfocus", "--sync", window, "key", "alt+b")
        xdotool("windowfocus", "--sync", window_id("Select folder :"), "key", "Escape")
        said = notice(bus, "Folder")
        check(said == "Folder %s/, no files found" % home,
              "a cancelled Browse names the current folder, empty of files", said)

        # Browse, typing the folder into the picker's path line.
        bus.clear()
        xdotool("windowfocus", "--sync", window, "key", "alt+b")
        picker_window = window_id("Select folder :")
        picker = bus.find(app, lambda node: node.getRole() == pyatspi.ROLE_DIALOG)
        check(picker is not None and picker.name == "Select folder :", "the picker is a dialog")
        tree = bus.find(picker, lambda node: node.getRole() in (
            pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)) if picker else None
        check(tree is not None and tree.name == "Select folder :",
              "the picker's tree is named by its title", tree and tree.name)
        depth = len([part for part in home.split("/") if part]) + 1
        opened_on = bus.find_event(lambda e: e["role"] == pyatspi.ROLE_TABLE_CELL and
                                   e["name"] == "home" and e["detail1"] == 1 and
                                   e["type"] in ("focus:", "object:state-changed:focused"))
        check(opened_on is not None, "the picker speaks the current folder as it opens",
              [(e["type"], e["name"]) for e in bus.events][:8] if opened_on is None else "")
        if opened_on is not None:
            cell = opened_on["source"]
            check(cell.description == "level %d" % depth, "the current folder's level is spoken",
                  (cell.description, depth))
            headers = [cell.name for cell in
                       (tree.getChildAtIndex(i) for i in range(min(tree.childCount, 3)))
                       if cell is not None and cell.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
            # Hidden, the header still reaches the bus through Qt 6.4: named, not numbered.
            check(headers == ["Folder"], "the tree's hidden header is named Folder", headers)
            bus.clear()
            xdotool("windowfocus", "--sync", picker_window, "key", "Right")
            expanded = bus.find_event(lambda e: e["type"] == "object:state-changed:expanded" and
                                      e["detail1"] == 1)
            check(expanded is not None and expanded["name"] == "home",
                  "opening a folder says it is expanded")
            # "sub" holds no folders: Right leaves it closed, and Left goes up.
            xdotool("key", "Down")
            bus.clear()
            xdotool("key", "Right", "Left")
            back = bus.find_event(lambda e: e["name"] == "home" and e["detail1"] == 1 and
                                  e["type"] in ("focus:", "object:state-changed:focused"))
            opened = [e for e in bus.events if e["type"] == "object:state-changed:expanded"]
            check(back is not None and not opened,
                  "Right on a folder without folders opens nothing, and Left goes up",
                  [(e["type"], e["name"]) for e in bus.events])
            xdotool("key", "Left")
            collapsed = bus.find_event(lambda e: e["type"] == "object:state-changed:expanded" and
                                       e["detail1"] == 0)
            check(collapsed is not None and collapsed["name"] == "home",
                  "closing it says it is collapsed")
        path_line = bus.find(picker, lambda node: node.getRole() == pyatspi.ROLE_TEXT,
                             skip_roles=(pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))
        check(path_line is not None and path_line.name == "Folder:", "the path line is named")
        bus.clear()
        xdotool("windowfocus", "--sync", picker_window, "key", "Tab")
        # Heard focused first, by its label, and only then selected.
        bus.find_event(lambda e: e["source"] == path_line and
                       e["type"] == "object:text-selection-changed")
        line_events = [e["type"] for e in bus.events if e["source"] == path_line]
        check(line_events and line_events[0] in ("focus:", "object:state-changed:focused") and
              "object:text-selection-changed" in line_events,
              "the path line is heard focused, then selected", line_events)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "5", "/no such folder")
        xdotool("key", "Return")
        refused = bus.find_event(lambda e: e["role"] == pyatspi.ROLE_NOTIFICATION and
                                 e["type"] == "object:state-changed:showing" and e["detail1"])
        check(refused is not None and "There is no such folder" in refused["name"],
              "a refused path says why", refused and refused["name"])
        if path_line is not None and session.program.poll() is None:
            try:
                word = answer_within(HANG_BOUND, lambda: path_line.queryText().getTextAtOffset(
                    0, pyatspi.TEXT_BOUNDARY_WORD_START))
                check(word[0] == "/", "a word query on the path line answers", word)
            except TimeoutError as error:
                check(False, "a word query on the path line answers", error)
        bus.clear()
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "5", files)
        xdotool("key", "Return")
        listed = bus.find_event(lambda e: e["type"] == "object:text-changed:insert" and
                                e["source"] == memo)
        check(listed is not None and "a.txt" in listed["data"],
              "Browse sends the new lines from the list", listed and listed["data"])
        chosen = bus.find_event(lambda e: e["role"] == pyatspi.ROLE_NOTIFICATION and e["detail1"])
        check(chosen is not None and chosen["name"] == "Folder %s/, 3 lines listed" % files,
              "Browse says which folder is chosen and how many lines", chosen and chosen["name"])

        # Tabbed to from Convert, the folder field is first heard as focused,
        # by its label, and nothing in it is selected.
        bus.clear()
        xdotool("windowfocus", "--sync", window, "key", "Tab")
        bus.find_event(lambda e: e["source"] == folder_field and e["detail1"] == 1 and
                       e["type"] in ("focus:", "object:state-changed:focused"))
        field_events = [e["type"] for e in bus.events if e["source"] == folder_field]
        check(field_events and field_events[0] in ("focus:", "object:state-changed:focused") and
              "object:text-selection-changed" not in field_events,
              "the folder field is heard focused first, selecting nothing", field_events)

        # A word query at offset 0 of a path: answered, however it starts.
        try:
            field_text = folder_field.queryText()
            word = answer_within(HANG_BOUND, lambda: field_text.getTextAtOffset(
                0, pyatspi.TEXT_BOUNDARY_WORD_START))
            check(word[0] == "/" and word[1] == 0, "a word query at offset 0 of %s/ answers" %
                  files, word)
            sentence = answer_within(HANG_BOUND, lambda: field_text.getTextAtOffset(
                0, pyatspi.TEXT_BOUNDARY_SENTENCE_START))
            check(sentence[0] == files + "/", "a sentence query answers with the path", sentence)
        except TimeoutError as error:
            check(False, "a word query at offset 0 of a path answers", error)

        # The list, line by line.
        text = memo.queryText()
        check(text.characterCount == len("a.txt\nb.txt\nЏЁ±¬®.txt"), "the list counts its text",
              text.characterCount)
        memo.queryComponent().grabFocus()
        bus.pump(0.5)
        bus.clear()
        xdotool("windowfocus", "--sync", window, "key", "Down")
        moved = bus.find_event(lambda e: e["type"] == "object:text-caret-moved" and
                               e["source"] == memo)
        check(moved is not None and moved["detail1"] == 6, "Down moves the list's caret",
              moved and moved["detail1"])
        line = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(line[0].rstrip("\n") == "b.txt", "the caret's line is the second", line)
        bus.clear()
        xdotool("key", "shift+Down")
        selected = bus.find_event(lambda e: e["type"] == "object:text-selection-changed" and
                                  e["source"] == memo)
        check(selected is not None and text.getNSelections() == 1 and
              text.getSelection(0) == (6, 12), "Shift+Down selects the line, and says so",
              text.getNSelections() and text.getSelection(0))
        bus.clear()
        xdotool("key", "ctrl+End")
        moved = bus.find_event(lambda e: e["type"] == "object:text-caret-moved")
        last = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(moved is not None and last[0] == "ЏЁ±¬®.txt" and text.getNSelections() == 0,
              "Ctrl+End goes to the last line, ending the selection", last)

        # Convert: the start, the bar, the refill and the end.
        bus.clear()
        xdotool("key", "alt+c")
        started = bus.find_event(lambda e: e["role"] == pyatspi.ROLE_NOTIFICATION and
                                 e["name"] == "Conversion started")
        check(started is not None, "Convert says the run started")
        finished = bus.find_event(lambda e: e["role"] == pyatspi.ROLE_NOTIFICATION and
                                  e["name"].startswith("Conversion finished"))
        check(finished is not None and finished["name"] ==
              "Conversion finished, 1 renamed, 2 left as they are, 0 could not be renamed",
              "the end of the run is said with its counts", finished and finished["name"])
        refilled = bus.find_event(lambda e: e["type"] == "object:text-changed:insert" and
                                  e["source"] == memo)
        check(refilled is not None and "Писмо.txt" in refilled["data"],
              "the run's refill sends the new lines from the list", refilled and refilled["data"])
        valued = bus.find_event(lambda e: e["type"] == "object:property-change:accessible-value"
                                and e["source"] == bar)
        check(valued is not None, "the bar reports its steps")
        value = bar.queryValue()
        check(value.currentValue == 0 and value.maximumValue == 3,
              "the bar ends at 0 of the run's 3", (value.currentValue, value.maximumValue))

        # One line, said as one.
        browse_typed(bus, one)
        said = notice(bus, "Folder")
        check(said == "Folder %s/, 1 line listed" % one, "a folder of one file", said)

        # A run over more than 20,000 files: the bar tells a few steps, never a
        # flood, and the end is heard.
        browse_typed(bus, many)
        said = notice(bus, "Folder", seconds=60)
        check(said == "Folder %s/, 20501 lines listed" % many, "a folder of 20,501 files", said)
        bus.clear()
        xdotool("windowfocus", "--sync", window, "key", "alt+c")
        finished = notice(bus, "Conversion finished", seconds=240)
        check(finished == "Conversion finished, 20499 renamed, 1 left as they are, "
              "1 could not be renamed", "the end of a run over 20,500 files is heard", finished)
        steps = [e for e in bus.events if e["type"] == "object:property-change:accessible-value"]
        check(1 <= len(steps) <= 10, "the bar tells at most ten steps of the run", len(steps))
        # The report of the name left: a box whose text a reader finds in it.
        report = None
        for _ in range(100):
            report = bus.find(app, lambda node: node.getRole() == pyatspi.ROLE_LABEL and
                              "could not be renamed" in node.name)
            if report is not None:
                break
            bus.pump(0.1)
        check(report is not None and "ЏЁ±¬® 00000.txt: a file named Писмо 00000.txt already "
              "exists" in report.name, "the report names the file left and why",
              report and report.name)
        if report is not None:
            box = report
            while box is not None and box.getRole() not in (pyatspi.ROLE_ALERT,
                                                             pyatspi.ROLE_DIALOG):
                box = box.parent
            check(box is not None, "the report is a box of its own", report.parent)
            ok = box and bus.find(box, lambda node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            if ok is not None:
                ok.queryAction().doAction(0)

        log = session.program_log()
        check("QAccessibleTable::indexOfChild" not in log, "Qt logged no accessibility warning",
              log)
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    return checks


def run_bench(program, line_count):
    """Seconds a screen reader's first questions to a list of line_count lines take."""
    work = tempfile.mkdtemp(prefix="zamblix-bench-")
    files = os.path.join(work, "x")
    os.makedirs(files)
    for i in range(line_count):
        os.close(os.open(os.path.join(files, "file%07d.txt" % i), os.O_CREAT | os.O_WRONLY))
    session = Session(program, work)
    try:
        bus = Bus()
        pyatspi = bus.pyatspi
        app = bus.application()
        frame = app.getChildAtIndex(0)
        window = window_id("Quinterel")
        xdotool("windowfocus", "--sync", window, "key", "alt+b")
        picker_window = window_id("Select folder :")
        xdotool("windowfocus", "--sync", picker_window, "key", "Tab", "ctrl+a")
        xdotool("type", "--delay", "5", files)
        bus.clear()
        xdotool("key", "Return")
        memo = bus.find(frame, lambda node: node.getRole() == pyatspi.ROLE_TEXT and
                        node.name == "Files found in this folder :")
        bus.find_event(lambda e: e["role"] == pyatspi.ROLE_NOTIFICATION, seconds=600)
        begin = time.perf_counter()
        role = memo.getRole()
        children = memo.childCount
        text = memo.queryText()
        count = text.characterCount
        caret = text.caretOffset
        first = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        last = text.getTextAtOffset(count, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        seconds = time.perf_counter() - begin
        assert role == pyatspi.ROLE_TEXT and children == 0 and first.startswith("file0000000")
        assert last == "file%07d.txt" % (line_count - 1), last
        return seconds
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    arguments = sys.argv[1:]
    if not arguments:
        print(__doc__)
        return 2
    program = os.path.abspath(arguments[0])
    if os.environ.get(INSIDE) != "1":
        missing = missing_tools()
        if missing:
            print("SKIPPED: the screen reader's view needs " + ", ".join(missing))
            return SKIPPED
        # A runtime folder of its own, for the session bus and all it starts
        # too, so that no socket is shared with another session on the machine.
        runtime = tempfile.mkdtemp(prefix="zamblix-runtime-")
        env = dict(os.environ, **{INSIDE: "1"}, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        try:
            return subprocess.call(["dbus-run-session", "--", sys.executable,
                                    os.path.abspath(__file__), program, *arguments[1:]], env=env)
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
    if len(arguments) == 3 and arguments[1] == "--bench":
        lines = int(arguments[2])
        print("first questions to a list of %d lines: %.1f ms" % (
            lines, run_bench(program, lines) * 1000))
        return 0
    checks = run_checks(program)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
