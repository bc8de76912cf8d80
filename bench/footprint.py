"""The release program's footprint: peak memory of the scripted job, and
the files it needs to run (the program alone, or with the C library)."""

import os
import re
import subprocess

from results import Figure, kib

LIMIT_KIB = 2 * 1024
C_LIBRARY = {"libc.so.6"}


def peak_kib(peak_tool, argv, cwd, stdin=b""):
    result = subprocess.run([peak_tool] + argv, cwd=cwd, input=stdin, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=True)
    return int(result.stderr.split()[-1])


def libraries(program):
    """The libraries the program asks for, and its loader (None: static)."""
    dynamic = subprocess.run(["readelf", "-dW", program], capture_output=True, text=True,
                             check=True).stdout
    headers = subprocess.run(["readelf", "-lW", program], capture_output=True, text=True,
                             check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    loader = re.search(r"Requesting program interpreter: ([^\]]+)\]", headers)
    return needed, loader.group(1) if loader else None


def figure(tools, copy):
    program, peak = tools["program"], tools["peak"]
    copy.restore()
    rss = peak_kib(peak, [program], copy.folder, b"1\rMAP.PUD\r3\r")
    copy.checker("pelmora")()
    copy.restore()
    dd_rss = peak_kib(peak, ["dd", "of=MAP.PUD", "bs=1", "seek=106", "conv=notrunc",
                             "status=none"], copy.folder, b"\x02")
    copy.restore()
    python_rss = peak_kib(peak, [tools["python"], tools["edit_map"]], copy.folder)
    copy.restore()
    limit_rss = peak_kib(peak, [tools["limit"]], copy.folder)
    needed, loader = libraries(program)
    beyond = [n for n in needed if n not in C_LIBRARY]
    met = rss < LIMIT_KIB and not beyond
    fig = Figure("Footprint", "peak memory under 2 MiB; one file needing no library beyond "
                 "the C library", met)
    fig.ratio("pelmora peak memory / 2 MiB", rss / LIMIT_KIB, f"{rss} KiB / {LIMIT_KIB} KiB")
    fig.ratio("pelmora peak memory / the limit program's", rss / limit_rss,
              f"{rss} KiB / {limit_rss} KiB")
    fig.ratio("pelmora peak memory / dd's", rss / dd_rss, f"{rss} KiB / {dd_rss} KiB")
    fig.ratio("pelmora peak memory / Python's", rss / python_rss,
              f"{rss} KiB / {python_rss} KiB")
    fig.table(["the scripted job by", "maximum resident set size"],
              [["pelmora", kib(rss)], ["the limit program", kib(limit_rss)],
               ["dd", kib(dd_rss)], ["Python", kib(python_rss)]], "Peak memory:")
    fig.table(["release program", "value"],
              [["size", f"{os.path.getsize(program):,} bytes"],
               ["loader", loader or "none (static)"],
               ["libraries", ", ".join(needed) or "none"]], "What it needs to run:")
    fig.note("Peak memory is the maximum resident set size that wait4 reports for a child "
             "forked by bench/peak_memory.c, a small static program, so that the child starts "
             "from almost nothing; the libraries are what readelf shows.")
    if rss >= LIMIT_KIB:
        fig.reason(f"peak memory is {kib(rss)}")
    if beyond:
        fig.reason("the program needs " + ", ".join(beyond) + " beyond the C library")
    return fig
