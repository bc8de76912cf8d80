"""Runs every benchmark of the release program, prints each figure with its
verdict, and writes the results under build/bench (`make bench`); with
--record also into bench/RESULTS.md (`make bench RECORD=1`). Ends with status 1
when a goal is missed."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing of a run is left in the source tree

import escape_key  # noqa: E402
import footprint  # noqa: E402
import latency  # noqa: E402
import machine  # noqa: E402
import many_paths  # noqa: E402
import map_pack  # noqa: E402
import map_syscalls  # noqa: E402
import output_economy  # noqa: E402
import preview_cost  # noqa: E402
import tile_pack  # noqa: E402
import typed_ahead_editing  # noqa: E402
import whole_job  # noqa: E402
from results import Figure, render_markdown, render_text  # noqa: E402

ROOT = os.path.dirname(HERE)
ORDINARY_MAP = "farscape.pud"
PYTHON = "/usr/bin/python3"


def _arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "pelmora"))
    parser.add_argument("--maps", default=os.path.join(ROOT, "tests", "maps"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "bench"),
                        help="where the results and the helper programs go")
    parser.add_argument("--record", action="store_true",
                        help="also write bench/RESULTS.md (only when every figure ran)")
    parser.add_argument("--rounds", type=int, default=300, help="rounds of the race")
    parser.add_argument("--only", action="append",
                        help="run only the figures whose title holds this word")
    return parser.parse_args()


def _build_helpers(out):
    """The limit program, the race, the peak memory tool and the raw echo,
    built static from bench/."""
    built = {}
    for name, source in (("limit", "limit.c"), ("peak", "peak_memory.c"), ("race", "race.c"),
                         ("raw_echo", "raw_echo.c"), ("pack_limit", "pack_limit.c"),
                         ("fit_limit", "fit_limit.c")):
        target = os.path.join(out, name)
        subprocess.run(["cc", "-O2", "-static", "-o", target, os.path.join(HERE, source)],
                       check=True)
        built[name] = target
    return built


def _pty_figures(args, tools, folder):
    ordinary = os.path.join(args.maps, ORDINARY_MAP)
    return [
        ("output", lambda: output_economy.figure(args.program, ordinary, folder)),
        ("editing", lambda: typed_ahead_editing.figure(args.program, ordinary, folder)),
        ("esc", lambda: escape_key.figure(args.program, ordinary, folder)),
        ("latency", lambda: latency.figure(args.program, ordinary, folder, tools["peak"],
                                                   tools["raw_echo"])),
        ("calls", lambda: map_syscalls.figure(args.program, args.maps, folder)),
    ]


def _failed(title, error):
    traceback.print_exc()
    failed = Figure(title, "measured", False)
    failed.reason(f"the measurement failed: {error}")
    return failed


def _wanted(args, key):
    return not args.only or any(w.lower() in key for w in args.only)


def _installed(path, folder):
    """A copy of the program at `path` in `folder`, written whole as install(1)
    or a package puts a program in place. A file just written by the linker
    lies in the page cache in small pieces and starts measurably slower than
    the same bytes copied (a tenth, here), which no installed program shows;
    dd and Python are installed files."""
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(path))
    shutil.copyfile(path, target)
    os.chmod(target, 0o755)
    return target


def run(args, work):
    tools = _build_helpers(args.out)
    installed = os.path.join(work, "installed")
    tools.update(program=_installed(args.program, installed),
                 limit=_installed(tools["limit"], installed), python=PYTHON,
                 script=shutil.which("script"),
                 edit_map=os.path.join(HERE, "edit_map.py"),
                 map=os.path.join(args.maps, ORDINARY_MAP))
    figures = []
    busy = machine.busy_note()
    if _wanted(args, "race job keys folder parents script"):
        print(f"bench: the race of whole processes, {args.rounds} rounds ...", file=sys.stderr,
              flush=True)
        try:
            race, timings = whole_job.figures(tools, os.path.join(work, "race"), args.rounds)
            busy = busy or machine.busy_note()
            if busy:
                print(f"bench: {busy}", file=sys.stderr)
                for f in race:
                    f.note(busy)
            figures += race
            with open(os.path.join(args.out, "race.json"), "w", encoding="utf-8") as f:
                json.dump({n: t.wall for n, t in timings.items()}, f)
        except Exception as error:  # a figure that cannot be measured is reported
            figures.append(_failed("The race of whole processes", error))
    if _wanted(args, "footprint memory"):
        print("bench: footprint ...", file=sys.stderr, flush=True)
        try:
            copy = whole_job.MapCopy(os.path.join(work, "footprint"), tools["map"], 1)
            figures.append(footprint.figure(tools, copy))
        except Exception as error:
            figures.append(_failed("Footprint", error))
    if _wanted(args, "paths list"):
        print("bench: many paths in one folder ...", file=sys.stderr, flush=True)
        try:
            figures.append(many_paths.figure(tools["program"], os.path.join(work, "paths")))
        except Exception as error:
            figures.append(_failed("Many paths in one folder", error))
    if _wanted(args, "pack batch"):
        print("bench: a whole map pack ...", file=sys.stderr, flush=True)
        try:
            figures.append(map_pack.figure(tools["program"],
                                           _installed(tools["pack_limit"], installed),
                                           args.maps, os.path.join(work, "pack")))
        except Exception as error:
            figures.append(_failed("A whole map pack", error))
    for key, measure in _pty_figures(args, tools, os.path.join(work, "pty")):
        if not _wanted(args, key):
            continue
        print(f"bench: {key} ...", file=sys.stderr, flush=True)
        os.makedirs(os.path.join(work, "pty"), exist_ok=True)
        try:
            figures.append(measure())
        except Exception as error:
            figures.append(_failed(key, error))
    if _wanted(args, "tiles long fit"):
        print("bench: the tile commands over a whole map pack ...", file=sys.stderr, flush=True)
        try:
            figures += tile_pack.figures(tools["program"],
                                         _installed(tools["fit_limit"], installed),
                                         args.maps, os.path.join(work, "tiles"))
        except Exception as error:
            figures.append(_failed("The tile commands over a whole map pack", error))
    if _wanted(args, "preview picture"):
        print("bench: a map's picture ...", file=sys.stderr, flush=True)
        try:
            figures.append(preview_cost.figure(tools["program"], tools["peak"], args.maps,
                                               os.path.join(work, "preview")))
        except Exception as error:
            figures.append(_failed("A map's picture", error))
    return figures


def _numbered(figures):
    for i, f in enumerate(figures, 1):
        f.title = f"{i}. " + re.sub(r"^\d+\. ", "", f.title)
    return figures


def _without_paths(text, work):
    """Results name files as the reader would: relative to the project."""
    text = text.replace(work, "<folder>").replace(ROOT + "/", "").replace(ROOT, ".")
    if ROOT in text or work in text:
        raise RuntimeError("the results still name a path of this machine")
    return text


def main():
    args = _arguments()
    for path, what in ((args.program, "the release program"), (args.maps, "the sample maps")):
        if not os.path.exists(path):
            sys.exit(f"bench: {what} not found at {path}")
    args.program = os.path.abspath(args.program)
    os.makedirs(args.out, exist_ok=True)
    # A name of at most 8 characters, each one a short name allows: the
    # program names its working folder by short names, and a folder whose
    # name is none is looked up in its parent's listing, which would make
    # every figure depend on how full the machine's temporary folder is.
    with tempfile.TemporaryDirectory(prefix="") as work:
        figures = _numbered(run(args, work))
        print(_without_paths(render_text(figures), work))
        markdown = _without_paths(render_markdown(machine.describe(), figures, "make bench"),
                                  work)
    written = [os.path.join(args.out, "RESULTS.md")]
    if args.record:
        if args.only:
            sys.exit("bench: a partial run is not recorded")
        written.append(os.path.join(HERE, "RESULTS.md"))
    for path in written:
        with open(path, "w", encoding="utf-8") as f:
            f.write(markdown)
        print(f"bench: written to {os.path.relpath(path)}", file=sys.stderr)
    missed = [f.title for f in figures if not f.met]
    if missed:
        print("bench: goals missed: " + "; ".join(missed), file=sys.stderr)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
