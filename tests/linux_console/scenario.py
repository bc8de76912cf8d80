"""What the console test types and what it expects to see: three runs of
the program in one boot (the whole job, the break, the quit choice on a
console with the user's own colours and cursor), as the guest's /init
starts them one after another."""

import hashlib
import re
import time

from machine import LINES

GREY_ON_BLACK = 0x07
# ANSI yellow (33) on blue (44), as the console keeps them: VGA brown (6) on
# blue (1).
YELLOW_ON_BLUE = 0x16
CP437_N_TILDE = 0xA4  # what Alt with 2 4 1 on the keypad types, U+00F1

BOOT_TIMEOUT = 60  # TCG on a loaded machine
STEP_TIMEOUT = 10

MENU = [
    "Pelmora v1.0",
    "Written by the Pelmora developers",
    "Copyright (c) 2026 the Pelmora developers.  All rights reserved.",
    "",
    "Main Menu",
    "",
    "(1) Change Terrain Type",
    "(2) Quit Program",
    "",
    "What is your choice?",
]
TERRAIN = [
    "The current terrain type is Forest.",
    "",
    "Terrain List",
    "",
    "(1) Forest",
    "(2) Winter",
    "(3) Wasteland",
    "(4) Swampland",
    "",
    "What type of terrain do you want?",
]
FILE_PROMPT = "Enter the name of the PUD file to change:"
KEY_LABELS = "".join(f"{k:<8}" for k in range(1, 11)).rstrip()


def screen_of(lines):
    return lines + [""] * (LINES - len(lines))


def key_name(c):
    names = {".": "dot", ",": "comma", " ": "spc"}
    if c in names:
        return names[c]
    return f"shift-{c.lower()}" if c.isupper() else c


class Checks:
    """The checks' outcomes, printed and also kept in `log_path`, so that a
    work folder kept after a failure tells which check failed even where
    the test's output was not kept."""

    def __init__(self, log_path):
        self.passed = 0
        self.failed = 0
        self.log = open(log_path, "w", encoding="utf-8")

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            line = f"ok      {name}"
        else:
            self.failed += 1
            line = f"FAILED  {name}" + (f"\n{detail}" if detail else "")
        print(line, flush=True)
        print(line, file=self.log, flush=True)
        return ok

    def summary(self):
        return f"{self.passed} passed, {self.failed} failed"


class Lost(Exception):
    """The run is not where the test can go on from."""


class Scenario:
    def __init__(self, machine, checks, map_file):
        self.m = machine
        self.checks = checks
        with open(map_file, "rb") as f:
            changed = bytearray(f.read())
        changed[106] = 3  # Swampland
        self.changed_md5 = hashlib.md5(changed).hexdigest()

    # Waiting and typing.

    def until(self, what, predicate, timeout=STEP_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            s = self.m.screen()
            if predicate(s):
                return s
            if time.monotonic() > deadline:
                raise Lost(f"no {what} within {timeout} s; the screen:\n{s.text()}")
            time.sleep(0.05)

    def settled(self, before, timeout=STEP_TIMEOUT):
        """The screen once a key's effect has shown and stays: the program may
        draw in more than one go. When nothing changes, the screen as it is."""
        deadline = time.monotonic() + timeout
        s = self.m.screen()
        while s == before and time.monotonic() < deadline:
            time.sleep(0.05)
            s = self.m.screen()
        while True:
            time.sleep(0.15)
            again = self.m.screen()
            if again == s:
                return s
            s = again

    def press(self, key, hold_ms=None, timeout=STEP_TIMEOUT):
        before = self.m.screen()
        self.m.key(key, hold_ms)
        return self.settled(before, timeout)

    def type(self, text):
        for c in text:
            self.m.key(key_name(c))

    def serial(self, pattern, timeout=STEP_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            # Complete lines alone: the guest's line may be read while it is
            # still being written, and a pattern would take the half of it.
            text = self.m.serial()
            found = re.search(pattern, text[:text.rfind("\n") + 1])
            if found:
                return found
            if time.monotonic() > deadline:
                raise Lost(f"no {pattern!r} on the serial port within {timeout} s")
            time.sleep(0.1)

    # What is checked over and over.

    def check_screen(self, name, s, lines):
        self.checks.check(name, s.lines() == screen_of(lines), s.text())

    def check_cursor(self, name, s, line, column, shape):
        self.checks.check(name, (s.cursor, s.cursor_shape()) == ((line, column), shape),
                          f"  wanted line {line}, column {column}, {shape}\n{s.text()}")

    def check_end(self, run, start, status):
        end = self.serial(rf"{run} end status=(\d+) stty=(\S+) terrain=(\w+) md5=(\w+)")
        self.checks.check(f"{run}: exit status {status}", end.group(1) == str(status),
                          f"  status {end.group(1)}")
        self.checks.check(f"{run}: the terminal settings as found", end.group(2) == start,
                          f"  before {start}\n  after  {end.group(2)}")
        return end

    def start_run(self, run):
        return self.serial(rf"{run} start stty=(\S+)", BOOT_TIMEOUT).group(1)

    def next_run(self):
        self.m.key("ret")

    # The runs.

    def run(self):
        try:
            self.job()
            self.break_end()
            self.quit_on_users_console()
            self.serial("done")
        except Lost as e:
            self.checks.check("the runs went to their end", False, str(e))

    def job(self):
        stty = self.start_run("job")
        s = self.until("main menu", lambda s: s.line(10) == MENU[-1], BOOT_TIMEOUT)
        self.check_screen("job: the main menu", s, MENU)
        self.checks.check("job: light grey on black everywhere", s.attributes() == {GREY_ON_BLACK},
                          f"  attributes {sorted(map(hex, s.attributes()))}")
        self.check_cursor("job: an underline after the question (overwrite)", s, 10, 22,
                          "underline")
        self.pauses()
        self.type("1")
        self.m.key("ret")
        s = self.until("file name prompt", lambda s: s.line(12) == FILE_PROMPT)
        self.check_screen("job: the file name prompt below the menu", s, MENU[:9] + [
            "What is your choice? 1", "", FILE_PROMPT])
        self.check_cursor("job: the cursor after the file name prompt", s, 12, 43, "underline")
        self.editing_keys()
        self.type("farscape.pud")
        self.m.key("ret")
        s = self.until("terrain screen", lambda s: s.line(10) == TERRAIN[-1])
        self.check_screen("job: the terrain screen", s, TERRAIN)
        self.checks.check("job: the terrain screen in light grey on black",
                          s.attributes() == {GREY_ON_BLACK})
        self.check_cursor("job: the cursor after the terrain question", s, 10, 35, "underline")
        self.scrolling()
        self.type("4")
        self.m.key("ret")
        end = self.check_end("job", stty, 0)
        self.checks.check("job: the terrain byte written, the word's high byte kept",
                          end.group(3) == "0300", f"  bytes 106 and 107: {end.group(3)}")
        self.checks.check("job: no other byte of the map changed",
                          end.group(4) == self.changed_md5)
        s = self.until("success line",
                       lambda s: "Terrain successfully changed to Swampland!" in s.lines())
        at = s.lines().index("Terrain successfully changed to Swampland!") + 1
        self.checks.check("job: the reply, an empty line and the success line",
                          s.lines()[at - 3:at] == [TERRAIN[-1] + " 4", "",
                                                   "Terrain successfully changed to Swampland!"],
                          s.text())
        self.check_cursor("job: the end leaves the cursor below the last line, shown", s, at + 1,
                          1, "underline")
        self.next_run()

    def pauses(self):
        self.type("x")
        self.m.key("ret")
        self.until("Invalid option!", lambda s: s.line(12) == "Invalid option!")
        shown = time.monotonic()
        s = self.until("menu after the pause", lambda s: s.line(12) == "" and s.line(10) == MENU[-1])
        waited = time.monotonic() - shown
        print(f"        (the menu came back {waited:.2f} s after the pause was seen)")
        self.checks.check("job: the pause lasts its two seconds when no key comes",
                          waited >= 1.4, f"  the menu came back after {waited:.2f} s")
        self.check_screen("job: the menu again after the pause", s, MENU)
        self.type("y")
        self.m.key("ret")
        self.until("Invalid option!", lambda s: s.line(12) == "Invalid option!")
        shown = time.monotonic()
        self.m.key("shift", 150)
        s = self.until("menu after Shift", lambda s: s.line(12) == "" and s.line(10) == MENU[-1])
        waited = time.monotonic() - shown
        # Well short of the two seconds, with room for a guest slowed by a
        # busy machine.
        self.checks.check("job: Shift alone ends the pause", waited < 1.2,
                          f"  the menu came back after {waited:.2f} s")
        print(f"        (and {waited:.2f} s after it with Shift)")
        self.check_screen("job: Shift typed nothing into the next reply", s, MENU)

    def editing_keys(self):
        line = FILE_PROMPT + " "
        self.type("abc def")
        s = self.until("typed reply", lambda s: s.line(12) == line + "abc def")
        steps = [
            # key, hold, what it shows, the reply then, column, shape
            ("ctrl-left", 300, "Ctrl-Left to the previous word", "abc def", 47, "underline"),
            ("ctrl-left", 300, "Ctrl-Left again to the start", "abc def", 43, "underline"),
            ("ctrl-right", 300, "Ctrl-Right to the next word", "abc def", 47, "underline"),
            ("ctrl-end", 300, "Ctrl-End erases to the end", "abc ", 47, "underline"),
            # Refused, with a beep: it changes nothing that can be seen.
            ("ctrl-home", 300, "Ctrl-Home is not Home", "abc ", 47, "underline"),
            ("home", None, "Home to the start", "abc ", 43, "underline"),
            ("insert", None, "Ins shows a block in insert mode", "abc ", 43, "block"),
            ("shift-x", None, "insert mode puts X before the rest", "Xabc ", 44, "block"),
            ("delete", None, "Del deletes under the cursor, insert mode kept", "Xbc ", 44,
             "block"),
            ("backspace", None, "Backspace deletes to the left, insert mode kept", "bc ", 43,
             "block"),
            ("end", None, "End to the end, back to overwrite", "bc ", 46, "underline"),
            ("left", None, "Left one place", "bc ", 45, "underline"),
            ("right", None, "Right one place", "bc ", 46, "underline"),
            ("esc", None, "Esc erases the line", "", 43, "underline"),
        ]
        for key, hold, what, reply, column, shape in steps:
            s = self.press(key, hold, 1.5 if key == "ctrl-home" else STEP_TIMEOUT)
            self.checks.check(f"job: {what}",
                              (s.line(12), s.cursor, s.cursor_shape()) == (
                                  (line + reply).rstrip(), (12, column), shape),
                              f"  wanted {reply!r} with the cursor at column {column}, "
                              f"{shape}\n{s.text()}")

    def scrolling(self):
        s = self.press("ctrl-t")
        self.checks.check("job: Ctrl-T shows the key labels on line 25, the cursor stays",
                          (s.line(25), s.cursor) == (KEY_LABELS, (10, 35)), s.text())
        # Five refused replies take the prompt past line 24: the lines above
        # it scroll, line 25 stays.
        for refused in range(1, 6):
            self.type(",")
            self.m.key("ret")
            prompt = min(10 + 3 * refused, 24)
            s = self.until(f"prompt after refusal {refused}",
                           lambda s, p=prompt: s.line(p) == TERRAIN[-1] and s.cursor == (p, 35))
        wanted = TERRAIN[1:9] + [TERRAIN[-1] + " ,", "", "Redo from start"] * 5 + [
            TERRAIN[-1], KEY_LABELS]
        self.check_screen("job: the screen scrolls inside lines 1 to 24, line 25 kept", s,
                          wanted)
        s = self.press("ctrl-t")
        self.checks.check("job: a second Ctrl-T blanks line 25 again", s.line(25) == "", s.text())

    def break_end(self):
        stty = self.start_run("break")
        self.until("main menu", lambda s: s.line(10) == MENU[-1])
        s = self.press("alt-kp_2-kp_4-kp_1")
        self.checks.check("break: Alt with 2 4 1 on the keypad types the code page's n tilde",
                          s.code_at(10, 22) == CP437_N_TILDE, s.text())
        self.type("ab")
        self.m.key("ctrl-c")
        s = self.until("the key wait", lambda s: s.line(11) == "Hit any key to return to system")
        self.checks.check("break: *Break* after the reply, then the key wait's line",
                          s.lines()[9:11] == ["What is your choice? \xa4ab*Break*",
                                              "Hit any key to return to system"], s.text())
        time.sleep(1.5)
        self.checks.check("break: the program waits for a key",
                          "break end" not in self.m.serial())
        self.m.key("z")
        end = self.check_end("break", stty, 130)
        self.checks.check("break: the map is not touched", end.group(3) == "0300")
        s = self.until("the end", lambda s: s.cursor == (12, 1))
        self.check_cursor("break: the cursor below the key wait's line, shown", s, 12, 1,
                          "underline")
        self.next_run()

    def quit_on_users_console(self):
        stty = self.start_run("quit")
        s = self.until("main menu", lambda s: s.line(10) == MENU[-1])
        self.checks.check("quit: light grey on black on a console in other colours",
                          s.attributes() == {GREY_ON_BLACK},
                          f"  attributes {sorted(map(hex, s.attributes()))}")
        self.check_cursor("quit: an underline in overwrite where the console's own is a block", s,
                          10, 22, "underline")
        s = self.press("insert")
        self.check_cursor("quit: a block in insert mode", s, 10, 22, "block")
        s = self.press("insert")
        self.check_cursor("quit: the underline again after the second Ins", s, 10, 22,
                          "underline")
        self.type("2")
        self.m.key("ret")
        self.check_end("quit", stty, 0)
        self.serial("shown after the end")
        s = self.until("the line after the end", lambda s: "after the end" in s.lines())
        at = s.lines().index("after the end") + 1
        self.checks.check("quit: the user's colours come back after the end",
                          s.cells[(at - 1) * 80][1] == YELLOW_ON_BLUE,
                          f"  attribute {s.cells[(at - 1) * 80][1]:#04x}\n{s.text()}")
        self.checks.check("quit: the menu and the reply stay on the screen",
                          s.lines()[:10] == MENU[:9] + ["What is your choice? 2"], s.text())
        self.check_cursor("quit: the console's own cursor comes back", s, at + 1, 1, "block")
        self.next_run()
