"""The cost of a picture: `--preview` of a 128x128 map against `-l --long` of
the same map, side by side in the same rounds, and the peak memory of the
preview, drawn as text (through a pipe) and in 24-bit colour (on a terminal
made by script(1))."""

import os
import shutil
import subprocess

import map_pack
from footprint import LIMIT_KIB, peak_kib
from results import Figure, kib, ms

MAP = "islands.pud"  # 128 x 128 cells
TIME_GOAL = 1.5


def figure(program, peak_tool, maps_dir, work):
    os.makedirs(work, exist_ok=True)
    shutil.copyfile(os.path.join(maps_dir, MAP), os.path.join(work, MAP))
    _, picture = map_pack._time([program, "--preview", MAP], work)
    if b"  128x128\n" not in picture:
        raise RuntimeError(f"pelmora --preview {MAP} gave no 128x128 picture")
    ratio, listing, preview = map_pack._race(lambda i: [program, "-l", "--long", MAP],
                                             lambda i: [program, "--preview", MAP], work)
    text_rss = peak_kib(peak_tool, [program, "--preview", MAP], work)
    colour_rss = _colour_peak(program, peak_tool, work)
    rss = max(text_rss, colour_rss)
    met = ratio <= TIME_GOAL and rss < LIMIT_KIB
    fig = Figure("A map's picture", f"--preview of a 128x128 map within {TIME_GOAL} times "
                 "-l --long of it, and peak memory under 2 MiB", met)
    fig.ratio("--preview / -l --long, one 128x128 map", ratio,
              f"{ms(preview)} / {ms(listing)} (medians of {map_pack.ROUNDS} rounds)")
    fig.ratio("peak memory of --preview (text) / 2 MiB", text_rss / LIMIT_KIB,
              f"{kib(text_rss)} / {LIMIT_KIB} KiB")
    if colour_rss:
        fig.ratio("peak memory of --preview (24-bit colour) / 2 MiB", colour_rss / LIMIT_KIB,
                  f"{kib(colour_rss)} / {LIMIT_KIB} KiB")
    fig.note("Each round runs both commands as whole processes, -l --long first, their "
             "output read through a pipe; the preview there is the text picture.")
    if ratio > TIME_GOAL:
        fig.reason(f"--preview takes {ratio:.2f} times -l --long")
    if rss >= LIMIT_KIB:
        fig.reason(f"peak memory is {kib(rss)}")
    return fig


def _colour_peak(program, peak_tool, work):
    """The peak memory of a colour picture on a terminal, where script(1) gives
    one; 0 where it does not."""
    script = shutil.which("script")
    if not script:
        return 0
    report = os.path.join(work, "peak.txt")
    command = f"{peak_tool} {program} --preview {MAP} 2>{report} >/dev/tty"
    subprocess.run([script, "-qec", command, "/dev/null"], cwd=work, check=True,
                   env=dict(map_pack.ENVIRONMENT, COLORTERM="truecolor", TERM="xterm-256color"),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(report, encoding="utf-8") as f:
        return int(f.read().split()[-1])
