"""A whole map pack: `--terrain -R` and `--list -R` over the shape of a real
community pack, against a static C program that walks the same folders and
makes, per map, only the calls the job needs.

The pack is built from the sample maps: 875 maps in 175 nested folders
(authors/NAME/N players/...), with long names, 7 of them ending in .PUD, as
the community pack tried here is laid out. Each round changes every map (the
terrain alternates, so that the program writes every map each time), and
lists every map.
"""

import os
import shutil
import statistics
import subprocess
import time

from results import Figure, ms

AUTHORS = 35
PLAYER_FOLDERS = ("2 players", "4 players", "6 players", "8 players")
MAPS = 875
UPPER_CASE = 7
ROUNDS = 21
GOAL = 1.25
SAMPLES = ("farscape.pud", "islands.pud", "crisscross.pud", "ambush.pud")
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}


def _pack(work, maps_dir):
    pack = os.path.join(work, "pack")
    shutil.rmtree(pack, ignore_errors=True)
    leaves = []
    for a in range(AUTHORS):
        for players in PLAYER_FOLDERS:
            leaf = os.path.join(pack, "authors", f"Author number {a:02d}", players)
            os.makedirs(leaf)
            leaves.append(leaf)
    for i in range(MAPS):
        extension = ".PUD" if i < UPPER_CASE else ".pud"
        name = f"Map {i:03d} of the pack, long name{extension}"
        shutil.copyfile(os.path.join(maps_dir, SAMPLES[i % len(SAMPLES)]),
                        os.path.join(leaves[i % len(leaves)], name))
    return pack


def _time(argv, cwd):
    start = time.perf_counter()
    done = subprocess.run(argv, cwd=cwd, env=ENVIRONMENT, capture_output=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(argv[:3])} ended with {done.returncode}: "
                           f"{done.stderr.decode(errors='replace')[:200]}")
    return elapsed, done.stdout


def _race(first, second, work):
    """Median over rounds of second/first, with both medians; `first` and
    `second` take the round's number and give an argv."""
    a_times, b_times, ratios = [], [], []
    for i in range(ROUNDS):
        a, _ = _time(first(i), work)
        b, _ = _time(second(i), work)
        a_times.append(a)
        b_times.append(b)
        ratios.append(b / a)
    return statistics.median(ratios), statistics.median(a_times), statistics.median(b_times)


def figure(program, limit, maps_dir, work):
    os.makedirs(work, exist_ok=True)
    _pack(work, maps_dir)
    terrains = ("winter", "forest")
    _, listed = _time([program, "-l", "-R", "pack"], work)
    lines = listed.count(b"\n")
    if lines != MAPS:
        raise RuntimeError(f"pelmora -l -R listed {lines} maps, not {MAPS}")
    change, c_limit, c_program = _race(
        lambda i: [limit, "change", "pack", str(i % 2)],
        lambda i: [program, "-R", "-t", terrains[i % 2], "pack"], work)
    listing, l_limit, l_program = _race(
        lambda i: [limit, "list", "pack", "0"],
        lambda i: [program, "-R", "-l", "pack"], work)
    met = change <= GOAL and listing <= GOAL
    fig = Figure("A whole map pack",
                 f"`-t -R` and `-l -R` over a pack of {MAPS} maps in nested folders each at "
                 f"most {GOAL} times the pack limit program", met)
    fig.ratio(f"`pelmora -R -t` / the limit program changing (goal: at most {GOAL:.2f})",
              change, f"{ms(c_program)} / {ms(c_limit)}")
    fig.ratio(f"`pelmora -R -l` / the limit program reading (goal: at most {GOAL:.2f})",
              listing, f"{ms(l_program)} / {ms(l_limit)}")
    for name, ratio in (("change", change), ("listing", listing)):
        if ratio > GOAL:
            fig.reason(f"the {name} takes {ratio:.2f} times the limit program: more than {GOAL}")
    fig.note(f"{MAPS} copies of the sample maps in {AUTHORS * len(PLAYER_FOLDERS)} folders "
             f"under {AUTHORS} author folders, long names, {UPPER_CASE} of them ending in .PUD. "
             "The limit program is bench/pack_limit.c, built static: it reads each folder once "
             "and, per map, opens it, reads the header and the terrain word, writes the low "
             "byte and reads the section headers and the cells, which the change counts those "
             "of that the new terrain lacks (when changing), and closes it. The program's terrain alternates, so that it "
             f"writes every map in every round; {ROUNDS} rounds, the limit program first in "
             "each; the ratio is the median of the rounds' ratios. Output goes to a pipe.")
    return fig
