"""Figure 2: what the program sends to the terminal for the happy path.

Three runs of the same typed dialogue on an 80 x 25 pseudo-terminal:
  - alone: every byte it writes, and the screens it shows (libvterm);
  - under `strace -f -e trace=write`: the write system calls to the terminal;
  - under gdb, with a print at the entry of every console operation and at
    every write system call: which operation each write belongs to.
"""

import os
import re
import shutil

import happy_path
from pty_session import PtySession
from results import Figure
from screens import Terminal, screens_shown, visible_characters

CSI = re.compile(rb"\x1b\[([0-?]*)([ -/]*)([@-~])")

# Console operations and where each begins. A write belongs to the last
# operation that began before it; the editor reads one key per pass, so the
# writes after a key are the redraw for that key.
OPERATIONS = [
    ("clear", "pelmora::Console::clearScreen"),
    ("printLine", "pelmora::Console::printLine"),
    ("prompt", "pelmora::Console::readOneAttempt"),
    ("reply redraw", "pelmora::TerminalKeyboard::readKey"),
    ("pause", "pelmora::Console::pause"),
    ("end", "pelmora::Console::endProgram"),
]


def _category(match):
    params, inter, final = (m.decode() for m in match.groups())
    if final == "H":
        return "cursor position"
    if params == "?25" and final in "hl":
        return "cursor visibility"
    if inter == " " and final == "q":
        return "cursor shape"
    if final in "JK":
        return "erase"
    if final == "m":
        return "attributes"
    if final == "r":
        return "scroll region"
    if final in "cu":
        return "keyboard protocol"
    return "other sequences"


def byte_breakdown(stream):
    counts = {}
    i = 0
    while i < len(stream):
        m = CSI.match(stream, i)
        if m:
            kind, size = _category(m), m.end() - m.start()
        elif stream[i] in b"\r\n\b":
            kind, size = "line controls", 1
        else:
            kind, size = "text", 1
        counts[kind] = counts.get(kind, 0) + size
        i += size
    return counts


def _cursor_moves(stream):
    """The bytes of absolute cursor moves, and what CR and LF would take for
    those that go down to column 1 inside the scroll area."""
    terminal = Terminal()
    spent = cheaper = 0
    i = 0
    for m in CSI.finditer(stream):
        terminal.feed(stream[i:m.start()])
        i = m.start()
        if m.group(3) == b"H":
            row, col = terminal.cursor()
            params = m.group(1).split(b";") if m.group(1) else [b"1"]
            target = int(params[0] or 1)
            column = int(params[1] or 1) if len(params) > 1 else 1
            size = m.end() - m.start()
            spent += size
            down = target - (row + 1)
            if column == 1 and 0 <= down and target <= terminal.rows - 1:
                cheaper += min(size, (0 if col == 0 else 1) + down)
            else:
                cheaper += size
    return spent, cheaper


def _hidden_echoes(stream):
    """Writes of one reply key whose cursor hiding and showing could go."""
    pair = b"\x1b[?25l"
    count = 0
    for m in re.finditer(re.escape(pair) + rb"([^\x1b]{1,4})\x1b\[\?25h", stream):
        count += 1
    return count, count * 12


def _plain_run(program, folder):
    session = PtySession([program], folder)
    code = happy_path.drive(session)
    return code, bytes(session.output)


def _strace_run(program, folder):
    log = os.path.join(folder, "writes.strace")
    session = PtySession(["strace", "-f", "-qq", "-o", log, "-e", "trace=write", "-s", "0",
                          program], folder)
    happy_path.drive(session, timeout=20)
    writes = 0
    written = 0
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.search(r"write\(([012]), .*\)\s+=\s+(\d+)", line)
            if m:
                writes += 1
                written += int(m.group(2))
    return writes, written


def _census_run(program, folder):
    if shutil.which("gdb") is None:
        return None
    script = os.path.join(folder, "census.gdb")
    log = os.path.join(folder, "census.log")
    with open(script, "w", encoding="utf-8") as f:
        f.write("set pagination off\nset confirm off\nset startup-with-shell off\n"
                "set breakpoint pending on\n")
        for name, where in OPERATIONS:
            f.write(f'dprintf {where},"@op {name}\\n"\n')
        # A caught system call stops on its way in and on its way out.
        f.write("set $entering = 0\ncatch syscall write\ncommands\nsilent\n"
                "set $entering = !$entering\nif $entering\n"
                'printf "@write %d %d\\n", $rdi, $rdx\nend\ncontinue\nend\n')
    session = PtySession(["gdb", "-batch", "-nx", "-q", "-x", script, "-ex", "tty {tty}",
                          "-ex", "run", program], folder, own_terminal=False, log_path=log)
    happy_path.drive(session, quiet=0.3, timeout=60)
    operations = []  # [name, writes]
    before = 0
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("@op "):
                operations.append([line[4:].strip(), 0])
            elif line.startswith("@write "):
                if operations:
                    operations[-1][1] += 1
                else:
                    before += 1
    return before, operations


def _census_rows(operations):
    rows = []
    for name, _ in OPERATIONS:
        found = [w for n, w in operations if n == name]
        if not found:
            continue
        rows.append([name, len(found), sum(found), max(found), found.count(0)])
    return rows


def figure(program, map_path, folder):
    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    os.chmod(os.path.join(folder, "map.pud"), 0o644)
    code, stream = _plain_run(program, folder)
    shown = screens_shown(stream)
    visible, non_blank = visible_characters(shown)
    per_char = len(stream) / visible

    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    writes, written = _strace_run(program, folder)
    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    census = _census_run(program, folder)

    most = None
    if census is not None:
        before, operations = census
        most = max(w for _, w in operations)
    met = per_char <= 1.25 and (most is not None and most <= 1) and code == 0
    fig = Figure("Terminal output economy on the happy path",
                 "at most 1.25 bytes per visible character; one write per "
                 "Console::printLine, clear or reply redraw", met)
    fig.ratio("bytes written / visible characters", per_char,
              f"{len(stream)} bytes / {visible} characters")
    fig.ratio("bytes written / non-blank characters", len(stream) / non_blank,
              f"{len(stream)} bytes / {non_blank} characters")
    breakdown = byte_breakdown(stream)
    fig.table(["bytes spent on", "bytes", "share"],
              [[k, v, f"{100 * v / len(stream):.0f} %"]
               for k, v in sorted(breakdown.items(), key=lambda kv: -kv[1])],
              "Where the bytes go:")
    fig.listing(f"The {len(shown)} screens shown (visible characters counted up to the last "
                "non-blank of each line):",
                [line for s in shown for line in s[:max(i for i, l in enumerate(s) if l) + 1]
                 + ["-" * 20]])
    if census is not None:
        fig.ratio("write system calls (strace) / console operations (gdb)",
                  writes / len(operations), f"{writes} writes / {len(operations)} operations")
        fig.table(["operation", "calls", "writes", "most in one call", "calls with none"],
                  _census_rows(operations) +
                  [["(start-up: the keyboard protocol question)", "-", before, "-", "-"]],
                  "Writes per console operation (gdb):")
        fig.note("A printLine of an empty line writes nothing: the move to the next line "
                 "travels with the next text. An Enter ends its reply with one write that "
                 "hides the cursor.")
        census_writes = before + sum(w for _, w in operations)
        if census_writes != writes:
            fig.reason(f"gdb saw {census_writes} writes, strace {writes}")
    else:
        fig.ratio("write system calls (strace)", writes, f"{writes} writes")
        fig.reason("gdb is not installed: the writes could not be matched to operations")
    if written != len(stream):
        fig.reason(f"strace counted {written} bytes written, the terminal received "
                   f"{len(stream)}")
    fig.note("Typed one key at a time, each echo awaited, as a person types: "
             "'1' Enter, 'map.pud' Enter, '3' Enter. The terminal answers the program's "
             "keyboard question with device attributes only, like a terminal without the "
             "progressive keyboard protocol.")
    if code != 0:
        fig.reason(f"the program ended with status {code}")
    if per_char > 1.25:
        pairs, hide_bytes = _hidden_echoes(stream)
        spent, cheaper = _cursor_moves(stream)
        fig.reason(
            f"{len(stream)} bytes for {visible} visible characters. Of these, "
            f"{breakdown.get('cursor visibility', 0)} go to hiding and showing the cursor: "
            f"{pairs} echoes of a single typed key are wrapped in ESC[?25l ... ESC[?25h "
            f"({hide_bytes} bytes) although they draw at the cursor; without that wrapping "
            f"the run would take {len(stream) - hide_bytes} bytes "
            f"({(len(stream) - hide_bytes) / visible:.2f} per character)")
        fig.reason(
            f"absolute cursor moves take {spent} bytes; those that go down to column 1 "
            f"inside the scroll area would take {cheaper} bytes as CR and LF; both changes "
            f"together: {len(stream) - hide_bytes - spent + cheaper} bytes "
            f"({(len(stream) - hide_bytes - spent + cheaper) / visible:.2f} per character)")
    if most is not None and most > 1:
        worst = [n for n, w in census[1] if w == most]
        fig.reason(f"{worst[0]} made {most} writes in one call")
    return fig
