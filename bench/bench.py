"""Runs every benchmark of the release program, prints the figures side by side
and writes them into bench/RESULTS.md (`make bench`)."""

import argparse
import os
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing of a run is left in the source tree

import latency  # noqa: E402
import machine  # noqa: E402
import map_syscalls  # noqa: E402
import output_economy  # noqa: E402
import whole_job  # noqa: E402
from results import Figure, render_markdown, render_text  # noqa: E402

ROOT = os.path.dirname(HERE)
ORDINARY_MAP = "farscape.pud"


def _arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "pelmora"))
    parser.add_argument("--maps", default=os.path.join(ROOT, "tests", "maps"))
    parser.add_argument("--results",
                        help="where to write the results ('-' for nowhere; by default "
                             "bench/RESULTS.md when every figure runs)")
    parser.add_argument("--only", type=int, action="append", choices=[1, 2, 3, 4],
                        help="run only this figure (may be given more than once)")
    return parser.parse_args()


def _figures(args):
    ordinary = os.path.join(args.maps, ORDINARY_MAP)
    return [
        (1, "1. The whole job through redirected input",
         lambda d: whole_job.figure(args.program, ordinary, d)),
        (2, "2. Terminal output economy",
         lambda d: output_economy.figure(args.program, ordinary, d)),
        (3, "3. Keystroke-to-echo latency and peak memory",
         lambda d: latency.figure(args.program, ordinary, d)),
        (4, "4. System calls on the map file during a change",
         lambda d: map_syscalls.figure(args.program, args.maps, d)),
    ]


def main():
    args = _arguments()
    if args.results is None:
        args.results = "-" if args.only else os.path.join(HERE, "RESULTS.md")
    for path, what in ((args.program, "the release program"), (args.maps, "the sample maps")):
        if not os.path.exists(path):
            sys.exit(f"bench: {what} not found at {path}")
    args.program = os.path.abspath(args.program)
    figures, broken = [], False
    for number, title, run in _figures(args):
        if args.only and number not in args.only:
            continue
        print(f"bench: {title} ...", file=sys.stderr, flush=True)
        with tempfile.TemporaryDirectory(prefix="pelmora-bench-") as folder:
            try:
                figures.append(run(folder))
            except Exception as error:  # a figure that cannot be measured is reported
                broken = True
                traceback.print_exc()
                failed = Figure(title, "measured", False)
                failed.reason(f"the measurement failed: {error}")
                figures.append(failed)
    print(render_text(figures))
    if args.results != "-":
        described = machine.describe()
        with open(args.results, "w", encoding="utf-8") as f:
            f.write(render_markdown(described, figures, "make bench"))
        print(f"\nbench: written to {os.path.relpath(args.results)}", file=sys.stderr)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
