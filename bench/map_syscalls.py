"""Figure 4: every system call that touches the map file during a change.

The typed happy path runs under strace, tracing every system call (a superset
of %file, read, pread64, write, pwrite64, close, openat, fstat and
newfstatat). Kept are the calls that name the map file and, from each open to
its close, every call made on the descriptor it returned.
"""

import os
import re
import shutil

import happy_path
from pty_session import PtySession
from results import Figure

LINE = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")
NAME = "map.pud"

CASES = [
    # label, map, invalid first reply, terrain screens, expected writes (offset, bytes)
    ("ordinary map (farscape.pud, ERA only)", "farscape.pud", None, 1, [(106, 1)]),
    ("ordinary map, one invalid reply first", "farscape.pud", b"9", 2, [(106, 1)]),
    ("swamp-capable map (crisscross.pud, ERA and ERAX)", "crisscross.pud", None, 1,
     [(106, 11)]),
]


def map_calls(log):
    """(name, args, result) of the calls on the map, in order; and the number
    of directories opened on the way to it (the name's resolution)."""
    calls = []
    directories = 0
    open_fds = set()
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m:
                continue
            name, args, result = m.groups()
            if name == "openat" and "O_DIRECTORY" in args:
                directories += 1
            names_map = f'/{NAME}"' in args or f'"{NAME}"' in args
            fds = {str(fd) for fd in open_fds}
            parts = [p.strip() for p in args.split(",")]
            on_fd = parts[0] in fds or (name == "mmap" and len(parts) > 4 and parts[4] in fds)
            if not (names_map or on_fd):
                continue
            calls.append((name, args, result))
            if name in ("openat", "open") and names_map and result.isdigit():
                open_fds.add(int(result))
            if name == "close" and on_fd:
                open_fds.discard(int(parts[0]))
    return calls, directories


def _tally(calls):
    tally = {"open": 0, "status": 0, "mode": 0, "hold": 0, "pread": 0, "pwrite": 0, "close": 0,
             "other": 0}
    writes = []
    for name, args, _ in calls:
        if name in ("openat", "open"):
            tally["open"] += 1
        elif name in ("fstat", "newfstatat", "statx"):
            tally["status"] += 1
        elif name == "fcntl":
            tally["mode"] += 1
        elif name == "flock":
            tally["hold"] += 1
        elif name == "pread64":
            tally["pread"] += 1
        elif name == "pwrite64":
            tally["pwrite"] += 1
            _, count, offset = args.rsplit(",", 2)  # the bytes may hold commas
            writes.append((int(offset), int(count)))
        elif name == "close":
            tally["close"] += 1
        else:
            tally["other"] += 1
    return tally, writes


def _trace(program, map_path, folder, invalid):
    shutil.copyfile(map_path, os.path.join(folder, NAME))
    os.chmod(os.path.join(folder, NAME), 0o644)
    log = os.path.join(folder, "files.strace")
    session = PtySession(["strace", "-f", "-qq", "-o", log, "-s", "32", program], folder)
    code = happy_path.drive(session, invalid_first=invalid, timeout=20)
    return code, log


def _repeated_status(calls):
    """Status queries that repeat the one just before on the same descriptor."""
    return sum(1 for a, b in zip(calls, calls[1:])
               if a[0] in ("fstat", "newfstatat") and a == b)


def _problems(calls, tally, writes, screens, expected):
    found = []
    if tally["open"] != 2:
        found.append(f"{tally['open']} opens, not 2")
    if tally["close"] != 2:
        found.append(f"{tally['close']} closes, not 2")
    # Each terrain screen reads the map, and the change reads it once more
    # right before its write, to write what the map holds then.
    if tally["pread"] != screens + 1:
        found.append(f"{tally['pread']} positioned reads for {screens} terrain screens "
                     "and the change")
    if writes != expected:
        found.append(f"positioned writes {writes} "
                     f"(offset, bytes), not {expected}")
    # One more, of the path, once the map is held: a change that replaced
    # the map whole meanwhile would have left the held file with no name.
    allowed = tally["open"] + tally["hold"]
    if tally["status"] > allowed:
        found.append(f"{tally['status']} status queries (fstat) for {tally['open']} opens and "
                     f"{tally['hold']} hold: one per open asks whether the file is a character "
                     "device, one after the hold whether the path still names the file held, "
                     f"{tally['status'] - allowed} more than that"
                     + (f"; {_repeated_status(calls)} of them repeat the query just before "
                        "on the same descriptor" if _repeated_status(calls) else ""))
    # Each open is made without waiting (a FIFO must not hang it); only
    # what is no regular file is set to wait again. The open for the change
    # holds the map against another run.
    if tally["mode"] != 0:
        found.append(f"{tally['mode']} file-mode calls (fcntl) on a regular file, not none")
    if tally["hold"] != 1:
        found.append(f"{tally['hold']} holds (flock) on the map, not 1")
    if tally["other"]:
        found.append(f"{tally['other']} other calls on the file")
    return found


def figure(program, maps_dir, folder):
    rows, problems, listings, totals = [], [], [], []
    for label, map_name, invalid, screens, expected in CASES:
        code, log = _trace(program, os.path.join(maps_dir, map_name), folder, invalid)
        calls, directories = map_calls(log)
        tally, writes = _tally(calls)
        found = _problems(calls, tally, writes, screens, expected)
        if code != 0:
            found.append(f"the program ended with status {code}")
        problems += [f"{label}: {p}" for p in found]
        rows.append([label, tally["open"], tally["status"], tally["mode"], tally["hold"],
                     f"{tally['pread']} / {screens + 1}",
                     ", ".join(f"{n} byte{'s' if n != 1 else ''} at {o}" for o, n in writes), tally["close"],
                     tally["other"], directories, "as expected" if not found else "missed"])
        listings.append((f"{label}:", [f"{n}({a.replace(folder, '<folder>')}) = {r}"
                                       for n, a, r in calls]))
        totals.append(len(calls))
    fig = Figure("System calls on the map file during a change",
                 "exactly the opens (each with the one status query that tells a character "
                 "device; no file-mode call, a regular file never waits), the one hold "
                 "on the map and the one status query of its path that finds the file held "
                 "still the one it names, one positioned read per terrain screen and one more for the "
                 "change, the one positioned write (one byte, or both words and what lies "
                 "between them on a swamp-capable map) and the closes; nothing more",
                 not problems)
    needed = 2 + 2 + 1 + 2  # the ordinary case: opens, reads, write, closes
    fig.ratio("calls on the ordinary map / the calls the change needs", totals[0] / needed,
              f"{totals[0]} / {needed} (2 opens, 2 reads, 1 write, 2 closes)")
    guarded = needed + 2 + 1 + 1  # a device question per open, one hold, its path's check
    fig.ratio("calls on the ordinary map / the same with the questions and the hold",
              totals[0] / guarded, f"{totals[0]} / {guarded}")
    fig.table(["case", "opens", "fstat", "fcntl", "flock", "preads / screens + 1", "pwrites",
               "closes", "other",
               "directories read for the name", "verdict"], rows)
    for caption, lines in listings:
        fig.listing(caption, lines)
    fig.note("A name that exists as typed is found with one status query; a folder is "
             "read only where the name must be matched in it. Those reads touch no "
             "descriptor of the map and are counted apart. Each read is the map's first 118 "
             "bytes: its TYPE section and the ERA header, which tell a map from anything "
             "else, the terrain word, and the next section's header and the word after it, "
             "which tell a map that carries the expansion's terrain word.")
    for p in problems:
        fig.reason(p)
    return fig
