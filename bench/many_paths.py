"""--list of every map of a big folder, each given by its path, against
--list of the folder itself.

The folder holds 100,000 files of the 118 bytes that make a map, whose names are 4 characters of a to z
and 0 to 9 before ".pud": the 100,000 arguments then take 1.7 MB of the
kernel's 2 MiB for the arguments and environment of a new program (each
argument costs its bytes, its NUL and a pointer). Both commands list the
same files and read the head of each; what is left to compare is what the
paths cost beyond that.
"""

import os
import statistics
import subprocess
import time

from results import Figure, ms

PATHS = 100_000
ROUNDS = 7
GOAL = 1.2
ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789"
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}


def _name(number):
    digits = ""
    for _ in range(4):
        number, digit = divmod(number, len(ALPHABET))
        digits += ALPHABET[digit]
    return digits + ".pud"


def _folder(work):
    folder = os.path.join(work, "many")
    os.makedirs(folder)
    names = [_name(i) for i in range(PATHS)]
    # The smallest file that is a map: its TYPE section and the ERA header
    # before the word at 106; any other file would be named as no map.
    head = bytearray(b"\x55" * 118)
    head[0:16] = b"TYPE\x10\x00\x00\x00WAR2 MAP"
    head[98:108] = b"ERA \x02\x00\x00\x00\x00\x00"
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(head)
    return folder, names


def _run(argv, folder):
    """The wall time of one run, and its output."""
    start = time.perf_counter()
    done = subprocess.run(argv, cwd=folder, env=ENVIRONMENT, capture_output=True, check=True)
    return time.perf_counter() - start, done.stdout


def figure(program, work):
    folder, names = _folder(work)
    whole = [program, "-l", "."]
    each = [program, "-l"] + names
    # One untimed run of each, which also checks that both list every file.
    for argv in (whole, each):
        _, output = _run(argv, folder)
        if output.count(b"\n") != PATHS:
            raise RuntimeError(f"{' '.join(argv[:3])} did not list the {PATHS:,} files")
    folder_times, path_times, ratios = [], [], []
    for i in range(ROUNDS):
        # The order alternates, so that neither always runs on a warmer cache.
        first, second = (whole, each) if i % 2 == 0 else (each, whole)
        a, _ = _run(first, folder)
        b, _ = _run(second, folder)
        by_folder, by_paths = (a, b) if first is whole else (b, a)
        folder_times.append(by_folder)
        path_times.append(by_paths)
        ratios.append(by_paths / by_folder)
    ratio = statistics.median(ratios)
    fig = Figure("Many paths in one folder",
                 f"`-l` of {PATHS:,} paths in one folder at most {GOAL} times `-l` of the "
                 "folder", ratio <= GOAL)
    fig.ratio(f"`pelmora -l` of {PATHS:,} paths / `pelmora -l .` (goal: at most {GOAL:.2f})",
              ratio, f"{ms(statistics.median(path_times))} / "
              f"{ms(statistics.median(folder_times))}")
    fig.table(["command", "median", "fastest"],
              [[f"`pelmora -l` and the {PATHS:,} names", ms(statistics.median(path_times)),
                ms(min(path_times))],
               ["`pelmora -l .`", ms(statistics.median(folder_times)), ms(min(folder_times))]])
    if ratio > GOAL:
        fig.reason(f"the paths take {ratio:.2f} times the folder: more than {GOAL}")
    fig.note(f"A folder of {PATHS:,} smallest maps named like `a000.pud`, listed in it; "
             f"{ROUNDS} rounds after one untimed run of each, the two commands in turns "
             "whose order alternates. The ratio is the median over rounds of the two runs' "
             "ratio in the same round. Output goes to a pipe.")
    return fig
