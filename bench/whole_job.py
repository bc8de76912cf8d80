"""Figure 1: the whole job through redirected input, against dd and Python.

All three make the same one-byte change to a fresh copy of the same map, in
the same hyperfine run. Each runs under `setsid -w`, so it has no controlling
terminal: the program cannot open /dev/tty, asks the terminal nothing and
waits for no answer, and the figure is the job alone.
"""

import json
import os
import shutil
import subprocess

from results import Figure, ms

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "edit_map.py")
PYTHON = "/usr/bin/python3"
TERRAIN_OFFSET = 106
WASTELAND = 2


def _commands(program):
    return {
        "pelmora": "setsid -w sh -c \"printf '1\\r\\nmap.pud\\r\\n3\\r\\n' | "
                   f"'{program}' > /dev/null\"",
        "dd": "setsid -w sh -c \"printf '\\\\002' | "
              f"dd of=map.pud bs=1 seek={TERRAIN_OFFSET} conv=notrunc status=none\"",
        "python": f"setsid -w sh -c \"'{PYTHON}' '{SCRIPT}'\"",
        "harness": "setsid -w sh -c \"printf '1\\r\\nmap.pud\\r\\n3\\r\\n' | true\"",
    }


def _changes_the_byte(command, folder):
    """Each contender must really make the change, or its time means nothing."""
    shutil.copyfile(os.path.join(folder, "orig.pud"), os.path.join(folder, "map.pud"))
    subprocess.run(command, shell=True, cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "map.pud"), "rb") as f:
        changed = f.read()
    with open(os.path.join(folder, "orig.pud"), "rb") as f:
        original = f.read()
    expected = original[:TERRAIN_OFFSET] + bytes([WASTELAND]) + original[TERRAIN_OFFSET + 1:]
    return changed == expected


def _asks_no_terminal(program, folder):
    """Whether the program, run as in the benchmark, found no terminal to ask."""
    shutil.copyfile(os.path.join(folder, "orig.pud"), os.path.join(folder, "map.pud"))
    log = os.path.join(folder, "tty.strace")
    subprocess.run(["setsid", "-w", "sh", "-c",
                    "printf '1\\r\\nmap.pud\\r\\n3\\r\\n' | strace -f -qq -o tty.strace "
                    f"-e trace=openat,write -s 16 '{program}' > /dev/null"],
                   cwd=folder, check=True)
    with open(log, encoding="utf-8", errors="replace") as f:
        trace = f.read()
    return '"/dev/tty"' in trace and "ENXIO" in trace and "\\33[?u" not in trace


def measure(program, map_path, folder, runs=300, warmup=30):
    shutil.copyfile(map_path, os.path.join(folder, "orig.pud"))
    os.chmod(os.path.join(folder, "orig.pud"), 0o644)
    commands = _commands(program)
    for name in ("pelmora", "dd", "python"):
        if not _changes_the_byte(commands[name], folder):
            raise RuntimeError(f"{name} did not make the change: {commands[name]}")
    export = os.path.join(folder, "hyperfine.json")
    subprocess.run(["hyperfine", "-N", "--style", "basic", "--warmup", str(warmup),
                    "--runs", str(runs), "--prepare", "cp orig.pud map.pud",
                    "--export-json", export] + [commands[n] for n in commands],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    with open(export, encoding="utf-8") as f:
        found = json.load(f)["results"]
    return {name: found[i] for i, name in enumerate(commands)}, commands


def figure(program, map_path, folder):
    results, commands = measure(program, map_path, folder)
    alone = _asks_no_terminal(program, folder)
    p, d, py, h = (results[n] for n in ("pelmora", "dd", "python", "harness"))

    def row(name, r):
        return [name, f"{ms(r['median'])}", f"{ms(r['mean'])} ± {ms(r['stddev'])}",
                f"{ms(r['min'])}", f"{ms(r['user'])} / {ms(r['system'])}"]

    to_dd = p["median"] / d["median"]
    to_python = p["median"] / py["median"]
    met = to_dd <= 1.5 and to_python < 1.0 and alone
    fig = Figure(
        "1. The whole job through redirected input",
        "within 1.5 times dd's wall time and faster than the Python script",
        met)
    fig.table(["command", "median", "mean ± σ", "min", "user / system"],
              [row("pelmora, redirected input", p), row("dd, one byte at offset 106", d),
               row("Python, three lines", py), row("the shell pipeline alone", h)])
    fig.ratio("pelmora / dd (median)", to_dd, f"{ms(p['median'])} / {ms(d['median'])}")
    fig.ratio("pelmora / dd (mean)", p["mean"] / d["mean"], f"{ms(p['mean'])} / {ms(d['mean'])}")
    fig.ratio("pelmora / Python (median)", to_python, f"{ms(p['median'])} / {ms(py['median'])}")
    fig.ratio("pelmora / Python (mean)", p["mean"] / py["mean"],
              f"{ms(p['mean'])} / {ms(py['mean'])}")
    fig.ratio("pelmora above the shell pipeline alone / dd above it (median)",
              (p["median"] - h["median"]) / max(d["median"] - h["median"], 1e-9),
              f"{ms(p['median'] - h['median'])} / {ms(d['median'] - h['median'])}")
    fig.note(f"hyperfine -N, {len(p['times'])} runs each after a warm-up, `cp orig.pud map.pud` "
             "before every run; every command first checked to make exactly the change. "
             "Each runs as `setsid -w sh -c ...`: a new session without a controlling "
             "terminal, standard input a pipe, standard output /dev/null, so /dev/tty cannot "
             "be opened and the program asks the terminal nothing.")
    fig.note(f"Python is Debian's {PYTHON}. Commands: " +
             "; ".join(f"`{c}`" for c in commands.values()))
    if alone:
        fig.note("Checked under strace the same way: the open of /dev/tty fails with ENXIO "
                 "and the keyboard question is never written.")
    else:
        fig.reason("the program found a terminal to ask: the figure is not the job alone")
    if to_dd > 1.5:
        fig.reason(f"pelmora takes {to_dd:.2f} times dd's wall time")
    if to_python >= 1.0:
        fig.reason(f"pelmora is not faster than the Python script ({to_python:.2f} times)")
    return fig
