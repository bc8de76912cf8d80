"""Whole processes timed side by side, in interleaved rounds (bench/race.c).

Every contender runs once per round, the order rotated and shuffled from
round to round, so that a slow patch of the machine falls on all of them
alike and none always follows the same other. Each run is a
process started with posix_spawn (no shell between) in a session of its own,
its standard input and output opened on files; the clock runs from the spawn
to the reaping of the process. The map's terrain byte is put back before the
clock starts and checked after it stops. The timing is done by a small C
program, so that nothing of an interpreter lies between the runs.
"""

import os
import statistics
import subprocess

# Every run has the environment of a user's shell on a fresh Debian system,
# whose locale is C.UTF-8; a contender may set more (Contender.env).
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "SHELL": "/bin/sh"}


class Contender:
    """One command of the race; `check()` is called after a first, untimed
    run and raises when that run did not do its job exactly."""

    def __init__(self, name, argv, cwd, map_path, stdin=os.devnull, stdout=os.devnull,
                 check=None, shown=None, env=None):
        self.name = name
        self.argv = argv
        self.env = env or {}
        self.cwd = cwd
        self.map_path = map_path
        self.stdin = stdin
        self.stdout = stdout
        self.check = check or (lambda: None)
        self.shown = shown or " ".join(argv)

    def plan_line(self):
        settings = [f"{k}={v}" for k, v in self.env.items()]
        fields = [self.name, self.cwd, self.stdin, self.stdout, self.map_path] + settings + self.argv
        if any("\t" in f or "\n" in f for f in fields):
            raise ValueError(f"a tab or line break in the plan of {self.name}")
        return "\t".join(fields)


class Timing:
    def __init__(self, name):
        self.name = name
        self.wall = []
        self.user = []
        self.system = []

    @property
    def median(self):
        return statistics.median(self.wall)


def _checked_once(contender, restore):
    restore()
    with open(contender.stdin, "rb") as stdin, open(contender.stdout, "wb") as stdout:
        subprocess.run(contender.argv, cwd=contender.cwd, stdin=stdin, stdout=stdout,
                       stderr=subprocess.STDOUT, env={**ENVIRONMENT, **contender.env},
                       start_new_session=True,
                       check=True)
    contender.check()


def race(race_tool, contenders, rounds, plan_path, restore, warmup=10):
    """Checks each contender once, then runs the race; returns a Timing per
    contender name, each list in round order. `restore(contender)` puts the
    contender's map back as it was."""
    for c in contenders:
        _checked_once(c, lambda: restore(c))
        restore(c)
    with open(plan_path, "w", encoding="utf-8") as f:
        f.write("".join(c.plan_line() + "\n" for c in contenders))
    result = subprocess.run([race_tool, str(rounds), str(warmup), plan_path], env=ENVIRONMENT,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.strip() or f"race ended with {result.returncode}")
    timings = {c.name: Timing(c.name) for c in contenders}
    for line in result.stdout.splitlines():
        _, name, wall, user, system = line.split("\t")
        t = timings[name]
        t.wall.append(int(wall) / 1e9)
        t.user.append(int(user) / 1e6)
        t.system.append(int(system) / 1e6)
    return timings


def round_ratio(timings, a, b):
    """The median over rounds of a's time divided by b's in the same round."""
    return statistics.median(x / y for x, y in zip(timings[a].wall, timings[b].wall))


def processor_ratio(timings, a, b):
    """The same for the processor time (user and system) of the two runs,
    which waiting for a busy processor does not lengthen."""
    ta, tb = timings[a], timings[b]
    return statistics.median((ua + sa) / max(ub + sb, 1e-6) for ua, sa, ub, sb in
                             zip(ta.user, ta.system, tb.user, tb.system))
