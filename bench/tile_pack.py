"""The tile commands over a whole map pack: `-l --long -R` over the shape of
the community pack, and `-t swamp --fit -R` over maps that all need fitting,
each against a static C program (bench/fit_limit.c) that makes, per map, only
the calls the job needs.

The pack is laid out as in the figure "A whole map pack" (875 maps in 140
nested folders, long names). For the fitting, each sample map carries codes
that Swampland lacks (farscape.pud has 7 such cells; in the others the
first cells of plain water and coast, or of ground in a map without either,
are given such variants), and every map
is put back as it was before each timed run, so that every run fits every
map.
"""

import os
import shutil
import struct

import map_pack
from results import Figure, ms

LONG_GOAL = 1.25
FIT_GOAL = 1.5
ROUNDS = 15
# Cells per map given a variant that Swampland lacks, where the sample has
# none: the median Forest map of the community pack that Swampland does not
# fit has 14.
LACKING_CELLS = 14


def _sections(data):
    at, found = 0, {}
    while at + 8 <= len(data):
        name, length = bytes(data[at:at + 4]), struct.unpack_from("<I", data, at + 4)[0]
        found.setdefault(name, (at + 8, length))
        at += 8 + length
    return found


def _needing_fit(data):
    """The map with its first plain water (0x0010-0x0013) and light coast
    (0x0030-0x0032) cells given variants Swampland lacks (0x0015, 0x003a),
    or, in a map of neither, its first light ground cells made such coast,
    where it has no such cell already."""
    data = bytearray(data)
    start, length = _sections(data)[b"MTXM"]
    cells = [struct.unpack_from("<H", data, start + 2 * i)[0] for i in range(length // 2)]
    if any(c in (0x15, 0x16, 0x17, 0x25, 0x26, 0x27, 0x3a, 0x3b, 0x4a, 0x4b) for c in cells):
        return bytes(data)
    given = 0
    for i, code in enumerate(cells):
        if given == LACKING_CELLS:
            break
        if 0x10 <= code <= 0x13 or 0x30 <= code <= 0x32:
            struct.pack_into("<H", data, start + 2 * i, (code & 0xFFF0) | (5 if code < 0x20 else 0xa))
            given += 1
    # A map of ground and forest alone gets coast of such a variant.
    for i, code in enumerate(cells):
        if given == LACKING_CELLS:
            break
        if 0x50 <= code <= 0x52:
            struct.pack_into("<H", data, start + 2 * i, 0x3a)
            given += 1
    return bytes(data)


def _fit_samples(maps_dir, work):
    samples = os.path.join(work, "samples")
    os.makedirs(samples, exist_ok=True)
    for name in map_pack.SAMPLES:
        with open(os.path.join(maps_dir, name), "rb") as f:
            data = _needing_fit(f.read())
        with open(os.path.join(samples, name), "wb") as f:
            f.write(data)
    return samples


def _map_files(pack):
    for folder, _, names in os.walk(pack):
        for name in names:
            if name.lower().endswith(".pud"):
                yield os.path.join(folder, name)


class _Restored:
    """Puts every map of the pack back as it was, before each timed run."""

    def __init__(self, pack):
        self.maps = []
        for path in sorted(_map_files(pack)):
            with open(path, "rb") as f:
                self.maps.append((path, f.read()))

    def __call__(self):
        for path, data in self.maps:
            with open(path, "wb") as f:
                f.write(data)


def _race(first, second, before, work):
    import statistics
    a_times, b_times, ratios = [], [], []
    for i in range(ROUNDS):
        before()
        a, _ = map_pack._time(first(i), work)
        before()
        b, _ = map_pack._time(second(i), work)
        a_times.append(a)
        b_times.append(b)
        ratios.append(b / a)
    return statistics.median(ratios), statistics.median(a_times), statistics.median(b_times)


def _nothing():
    pass


def figures(program, limit, maps_dir, work):
    os.makedirs(work, exist_ok=True)
    # The listing, over the pack of the sample maps as they are.
    map_pack._pack(work, maps_dir)
    _, listed = map_pack._time([program, "-l", "--long", "-R", "pack"], work)
    lines = listed.count(b"\n")
    if lines != map_pack.MAPS:
        raise RuntimeError(f"pelmora -l --long -R listed {lines} maps, not {map_pack.MAPS}")
    listing, l_limit, l_program = _race(
        lambda i: [limit, "long", "pack"],
        lambda i: [program, "-l", "--long", "-R", "pack"], _nothing, work)
    long_met = listing <= LONG_GOAL
    long_fig = Figure("The long listing of a whole map pack",
                      f"`-l --long -R` over a pack of {map_pack.MAPS} maps at most {LONG_GOAL} "
                      "times a program that reads each map's section headers and its MTXM",
                      long_met)
    long_fig.ratio(f"`pelmora -l --long -R` / the limit program (goal: at most {LONG_GOAL:.2f})",
                   listing, f"{ms(l_program)} / {ms(l_limit)}")
    if not long_met:
        long_fig.reason(f"the long listing takes {listing:.2f} times the limit program")
    long_fig.note(f"The pack of the figure \"A whole map pack\". The limit program is "
                  "bench/fit_limit.c (`long`), built static: it reads each folder once and, per "
                  "map, opens it, reads its section headers one by one up to MTXM, reads MTXM's "
                  f"cells and closes it. {ROUNDS} rounds, the limit program first in each; the "
                  "ratio is the median of the rounds' ratios. Output goes to a pipe.")

    # The fitting, over the same shape of maps that all need it.
    shutil.rmtree(os.path.join(work, "pack"))
    map_pack._pack(work, _fit_samples(maps_dir, work))
    restore = _Restored(os.path.join(work, "pack"))
    restore()
    _, lines = map_pack._time([program, "-R", "-t", "swamp", "--fit", "pack"], work)
    fitted = lines.count(b" fitted\n")
    if fitted != map_pack.MAPS:
        raise RuntimeError(f"pelmora --fit fitted {fitted} maps, not {map_pack.MAPS}")
    fit, f_limit, f_program = _race(
        lambda i: [limit, "fit", "pack"],
        lambda i: [program, "-R", "-t", "swamp", "--fit", "pack"], restore, work)
    copy, c_limit, c_program = _race(
        lambda i: [limit, "copy", "pack"],
        lambda i: [program, "-R", "-t", "swamp", "--fit", "pack"], restore, work)
    fit_met = fit <= FIT_GOAL
    fit_fig = Figure("Fitting a whole map pack",
                     f"`-t swamp --fit -R` over {map_pack.MAPS} maps that need fitting at most "
                     f"{FIT_GOAL} times a program that reads each map, writes the copy, flushes "
                     "it and renames it", fit_met)
    fit_fig.ratio(f"`pelmora -R -t swamp --fit` / the limit program (goal: at most "
                  f"{FIT_GOAL:.2f})", fit, f"{ms(f_program)} / {ms(f_limit)}")
    fit_fig.ratio("`pelmora -R -t swamp --fit` / the limit program without its flushes "
                  "(no goal)", copy, f"{ms(c_program)} / {ms(c_limit)}")
    if not fit_met:
        fit_fig.reason(f"the fitting takes {fit:.2f} times the limit program")
    fit_fig.note("The same shape of pack, each map made to need fitting (farscape.pud as it "
                 f"is, the other samples with their first {LACKING_CELLS} plain water and coast "
                 "cells, or ground cells where there are none, given variants Swampland lacks); every map is put back before each "
                 "timed run. The limit program is bench/fit_limit.c (`fit`), built static: per "
                 "map it opens it, reads it whole, writes the copy beside it, flushes the copy, "
                 "renames it over the map and flushes the folder, as a change that must leave "
                 "the old map or the new one whole after a crash has to; the second ratio is "
                 "against the same without the two flushes (`copy`). "
                 f"{ROUNDS} rounds, the limit program first in each.")
    return [long_fig, fit_fig]
