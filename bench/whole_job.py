"""The whole job as whole processes, in one interleaved race.

The contenders, each making the same one-byte change to MAP.PUD:
  - the limit program: open, a 2-byte positioned read at 106, a 1-byte
    positioned write, close, built static (bench/limit.c);
  - pelmora on the scripted job `1\\rMAP.PUD\\r3\\r` from a file;
  - dd writing the byte with conv=notrunc, and a three-line Python script;
  - pelmora on 10,000 typed-ahead redirected keys (an x, Backspaces, the name);
  - pelmora on the scripted job in a folder of 10,000 entries (the others
    run in a folder of 10);
  - pelmora on the scripted job in a folder with a long name, whose parent
    and grandparent have long names and 10,000 entries each;
  - pelmora and dd each under `script`, a terminal that never answers.

Every process runs in a session of its own, without a controlling terminal
(except under `script`, which gives its child one).
"""

import os
import shutil

import rounds
from results import Figure, ms

TERRAIN_OFFSET = 106
WASTELAND = 2
JOB = b"1\rMAP.PUD\r3\r"
TYPED_AHEAD_KEYS = 10_000
SMALL_FOLDER = 10
LARGE_FOLDER = 10_000
SUCCESS = b"Terrain successfully changed to Wasteland!"
PARENT_ENTRIES = 10_000
LONG_NAMES = ("Map Downloads", "Warcraft II Maps")


def typed_ahead_input():
    """10,000 keys that end in the scripted job's change: the menu reply, an
    x taken back by Backspaces (byte 8), the name, the terrain reply."""
    tail = b"MAP.PUD\r3\r"
    backspaces = TYPED_AHEAD_KEYS - 2 - 1 - len(tail)
    return b"1\r" + b"x" + b"\b" * backspaces + tail


class MapCopy:
    """A folder with MAP.PUD and other entries up to `entries`."""

    def __init__(self, folder, original, entries):
        os.makedirs(folder)
        self.folder = folder
        self.path = os.path.join(folder, "MAP.PUD")
        with open(original, "rb") as f:
            self.original = f.read()
        self.restore()
        for i in range(1, entries):
            open(os.path.join(folder, f"MAP{i:05d}.PUD"), "wb").close()
        self.expected = bytearray(self.original)
        self.expected[TERRAIN_OFFSET] = WASTELAND
        self.expected = bytes(self.expected)

    def restore(self):
        with open(self.path, "wb") as f:
            f.write(self.original)

    def checker(self, name, output=None):
        """Whether the map holds exactly the change, and the output tells it."""
        def check():
            with open(self.path, "rb") as f:
                if f.read() != self.expected:
                    raise RuntimeError(f"{name} did not make exactly the change")
            if output is not None:
                with open(output, "rb") as f:
                    if SUCCESS not in f.read():
                        raise RuntimeError(f"{name} did not report the change")
        return check


def long_named_copy(work, original):
    """A MapCopy in work/tall/Map Downloads/Warcraft II Maps, each of whose
    two parents holds the next folder and other entries up to 10,000."""
    parent = os.path.join(work, "tall")
    for name in LONG_NAMES:
        os.makedirs(parent)
        for i in range(1, PARENT_ENTRIES):
            open(os.path.join(parent, f"Other entry {i:05d}"), "wb").close()
        parent = os.path.join(parent, name)
    return MapCopy(parent, original, SMALL_FOLDER)


def contenders(tools, work):
    """The race; `tools` names the program, the limit program and Python."""
    small = MapCopy(os.path.join(work, "small"), tools["map"], SMALL_FOLDER)
    large = MapCopy(os.path.join(work, "large"), tools["map"], LARGE_FOLDER)
    tall = long_named_copy(work, tools["map"])
    files = {}
    for name, data in (("job.txt", JOB), ("keys.txt", typed_ahead_input()),
                       ("byte.bin", bytes([WASTELAND]))):
        files[name] = os.path.join(work, name)
        with open(files[name], "wb") as f:
            f.write(data)
    out = os.path.join(work, "out.txt")
    program, limit, python = (tools[k] for k in ("program", "limit", "python"))
    dd = ["dd", "of=MAP.PUD", "bs=1", f"seek={TERRAIN_OFFSET}", "conv=notrunc", "status=none"]

    def under_script(command):
        return [tools["script"], "-qec", command, "/dev/null"]

    def c(name, argv, copy, stdin=os.devnull, report=False, shown=None, env=None):
        return rounds.Contender(name, argv, copy.folder, copy.path, stdin=stdin, stdout=out,
                                check=copy.checker(name, out if report else None), shown=shown,
                                env=env)

    job_in = f"< '{files['job.txt']}'"
    racers = [
        c("limit", [limit], small, shown="limit"),
        c("pelmora", [program], small, files["job.txt"], True, "pelmora < job.txt"),
        c("dd", [shutil.which("dd")] + dd[1:], small, files["byte.bin"],
          shown=" ".join(dd) + " < byte.bin"),
        c("dd C", [shutil.which("dd")] + dd[1:], small, files["byte.bin"],
          shown="LC_ALL=C " + " ".join(dd) + " < byte.bin", env={"LC_ALL": "C"}),
        c("python", [python, tools["edit_map"]], small, shown="python3 edit_map.py"),
        c("keys", [program], small, files["keys.txt"], True, "pelmora < keys.txt"),
        c("large", [program], large, files["job.txt"], True,
          "pelmora < job.txt, in the folder of 10,000"),
        c("parents", [program], tall, files["job.txt"], True,
          "pelmora < job.txt, in tall/Map Downloads/Warcraft II Maps"),
        c("script pelmora", under_script(f"'{program}' {job_in} > '{out}'"), small,
          shown="script -qec \"pelmora < job.txt > out.txt\" /dev/null"),
        c("script dd", under_script(" ".join(dd) + f" < '{files['byte.bin']}'"), small,
          shown=f"script -qec \"{' '.join(dd)} < byte.bin\" /dev/null"),
    ]
    copies = {small.path: small, large.path: large, tall.path: tall}
    return racers, lambda contender: copies[contender.map_path].restore()


LABELS = {
    "limit": "limit program (open, pread 2, pwrite 1, close)",
    "pelmora": "pelmora, the scripted job",
    "dd": "dd conv=notrunc, one byte",
    "dd C": "dd in the C locale",
    "python": "Python, three lines",
    "keys": "pelmora, 10,000 typed-ahead keys",
    "large": "pelmora, exact name in a folder of 10,000",
    "parents": "pelmora, long-named folder under parents of 10,000",
    "script pelmora": "pelmora under script",
    "script dd": "dd under script",
}


def _timing_table(timings, racers):
    rows = []
    for r in racers:
        t = timings[r.name]
        rows.append([LABELS[r.name], ms(t.median), ms(min(t.wall)),
                     f"{ms(sorted(t.wall)[len(t.wall) * 9 // 10])}",
                     f"{ms(sum(t.user) / len(t.user))} / {ms(sum(t.system) / len(t.system))}",
                     f"`{r.shown}`"])
    return rows


def _ratio(fig, timings, a, b, goal=None):
    """Adds the per-round ratio of a to b; returns whether it meets `goal`."""
    value = rounds.round_ratio(timings, a, b)
    raw = f"{ms(timings[a].median)} / {ms(timings[b].median)}"
    suffix = f" (goal: at most {goal:.2f})" if goal is not None else ""
    fig.ratio(f"{LABELS[a]} / {LABELS[b]}{suffix}", value, raw)
    fig.ratio("the same in processor time", rounds.processor_ratio(timings, a, b),
              "user and system time of each run, from wait4")
    met = goal is None or value <= goal
    if not met:
        fig.reason(f"{LABELS[a]} takes {value:.2f} times {LABELS[b]}: more than {goal:.2f}")
    return met


def figures(tools, work, count):
    racers, restore = contenders(tools, work)
    timings = rounds.race(tools["race"], racers, count, os.path.join(work, "plan.txt"), restore)
    common = (f"One race of {count} interleaved rounds after 10 untimed ones; in each round "
              "every contender runs once, in an order rotated by one and shuffled from round "
              "to round, so that each runs in every place and after every other. "
              "Each run is a process started by posix_spawn with no shell between "
              "(bench/race.c, a small C program, keeps the clock), in a session of its own "
              "without a controlling terminal, standard input and output on files; the map's "
              "terrain byte is put back before the clock starts, and every run is checked "
              "afterwards to have made the change (the first, untimed run of each to have "
              "changed that byte alone and, for pelmora, to have reported it). "
              "A ratio is the median over rounds of the two runs' ratio in the same round; "
              "the raw figures beside it are the medians of each.")

    job = Figure("1. The scripted whole job",
                 "at most 1.25 times the limit program and at most 0.6 times dd", True)
    job.met &= _ratio(job, timings, "pelmora", "limit", 1.25)
    job.met &= _ratio(job, timings, "pelmora", "dd", 0.6)
    _ratio(job, timings, "pelmora", "python")
    _ratio(job, timings, "pelmora", "dd C")
    _ratio(job, timings, "dd", "limit")
    _ratio(job, timings, "dd C", "limit")
    _ratio(job, timings, "python", "limit")
    job.table(["command", "median", "fastest", "90th percentile", "user / system (mean)",
               "as run"], _timing_table(timings, racers), "Every contender of the race:")
    job.note(common)
    job.note("The limit program is bench/limit.c, built static with the C compiler when the "
             "benchmark starts. The program and the limit program are timed as copies "
             "written whole into the benchmark's folder, as an installed program is: a file "
             "just written by the linker starts about a tenth slower, and dd and Python are "
             "installed files. Python is Debian's python3 running bench/edit_map.py. "
             "Every contender runs in the environment of a user's shell on a fresh Debian "
             "system (PATH, SHELL and LANG=C.UTF-8, Debian's default locale), in which dd "
             "loads the locale's files as it starts; dd in the C locale, which skips that, "
             "is timed beside it for comparison, and the goal is not judged against it. "
             f"The scripted job is the {len(JOB)} bytes `1\\rMAP.PUD\\r3\\r`, run in a "
             f"folder of {SMALL_FOLDER} entries.")

    keys = Figure("2. Typed-ahead redirected keys",
                  f"{TYPED_AHEAD_KEYS:,} keys at most 1.1 times the scripted job", True)
    keys.met &= _ratio(keys, timings, "keys", "pelmora", 1.1)
    _ratio(keys, timings, "keys", "limit")
    keys.note(f"The {TYPED_AHEAD_KEYS:,} bytes: `1\\r`, an x, "
              f"{len(typed_ahead_input()) - 13:,} Backspaces (byte 8), `MAP.PUD\\r3\\r`; "
              "timed in the race of figure 1.")

    large = Figure("3. An exact name in a big folder",
                   f"in a folder of {LARGE_FOLDER:,} entries at most 1.1 times in a folder "
                   f"of {SMALL_FOLDER}", True)
    large.met &= _ratio(large, timings, "large", "pelmora", 1.1)
    _ratio(large, timings, "large", "limit")
    large.note(f"MAP.PUD beside {LARGE_FOLDER - 1:,} empty files MAP00001.PUD and up, "
               "typed exactly as it is named; timed in the race of figure 1.")

    script = Figure("4. Under a terminal that never answers",
                    "at most 1.2 times dd under the same script", True)
    script.met &= _ratio(script, timings, "script pelmora", "script dd", 1.2)
    script.note("`script -qec ... /dev/null` gives its child a pseudo-terminal of its own as "
                "the controlling terminal, and nothing answers a question sent to it. Both "
                "commands run through script's shell (/bin/sh); timed in the race of "
                "figure 1.")
    parents = Figure("Long-named folders under big parents",
                     f"the scripted job in a long-named folder under parents of "
                     f"{PARENT_ENTRIES:,} entries each at most 1.1 times in a short-named "
                     "folder", True)
    parents.met &= _ratio(parents, timings, "parents", "pelmora", 1.1)
    parents.note(f"MAP.PUD beside {SMALL_FOLDER - 1} empty files in "
                 f"`tall/{'/'.join(LONG_NAMES)}`; `tall` and `Map Downloads` each hold "
                 f"{PARENT_ENTRIES - 1:,} empty files besides the folder below, and both "
                 "folder names are no 8.3 names (spaces, more than 8 characters). The "
                 "scripted job of figure 1 (in a folder named by 8.3 names) is the "
                 "comparison; timed in the race of figure 1.")
    return [job, keys, large, parents, script], timings
