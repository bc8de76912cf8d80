"""Figure 3: keystroke-to-echo latency in the pseudo-terminal, and peak memory.

The keys go into the file-name reply: runs of letters, then as many
Backspaces, so the reply never nears its limit. A key's echo has arrived when
the terminal model shows the reply line as it must now read; the time runs
from the write of the key to the read that completed it. The same keys go to
`cat` on a terminal in its ordinary line mode, where the kernel itself echoes:
the quickest echo a pseudo-terminal can give, side by side. And they go to
bench/raw_echo.c, a small static program that echoes in raw mode: it pays
for the same wake-up, read and write as the program, so that its tail tells
what the machine adds, a loaded machine most of all.

Peak memory is the maximum resident set size of the whole interactive run,
as bench/peak_memory.c reports it.
"""

import os
import shutil
import statistics
import time

import happy_path
from pty_session import PtySession, SessionError
from results import Figure, kib, us
from screens import Terminal

KEYS = 1000
RUN = 25  # letters that fit on the prompt's line; KEYS holds whole runs
BACKSPACE = b"\x7f"
LETTERS = b"abcdefghijklmnopqrstuvwxyz"


def _key_plan():
    keys = []
    while len(keys) < KEYS:
        keys += [LETTERS[i % len(LETTERS):][:1] for i in range(RUN)] + [BACKSPACE] * RUN
    return keys[:KEYS]


def _echo_times(session, terminal, row, prefix):
    """Types the plan; returns each key's latency in seconds."""
    typed = bytearray()
    times = []
    for key in _key_plan():
        if key == BACKSPACE:
            typed = typed[:-1]
        else:
            typed += key
        expected = (prefix + typed.decode()).rstrip(" ")
        start = time.perf_counter()
        session.send(key)
        while True:
            data = session.read_some(5.0)
            arrived = time.perf_counter()
            if not data:
                raise SessionError(f"no echo for {key!r}: {terminal.line(row)!r} != {expected!r}")
            terminal.feed(data)
            if terminal.line(row) == expected:
                times.append(arrived - start)
                break
        time.sleep(0.001)
    return times


def _program_latency(program, folder, peak):
    session = PtySession([peak, program], folder, stderr_path=os.path.join(folder, "rss.txt"))
    session.wait_for(happy_path.MENU_PROMPT)
    session.type_keys(happy_path.keys_of(b"1\r"))
    session.wait_for(happy_path.NAME_PROMPT)
    session.settle()
    terminal = Terminal()
    terminal.feed(session.output)
    row, column = terminal.cursor()
    times = _echo_times(session, terminal, row, terminal.line(row).ljust(column))
    session.type_keys(happy_path.keys_of(b"map.pud\r"))
    session.wait_for(happy_path.TERRAIN_PROMPT)
    session.type_keys(happy_path.keys_of(b"3\r"))
    code = session.wait_exit()
    with open(os.path.join(folder, "rss.txt"), encoding="utf-8") as f:
        rss = int(f.read().split()[-1])
    return code, times, rss


def _echo_latency(argv, folder):
    session = PtySession(argv, folder)
    time.sleep(0.1)
    terminal = Terminal()
    times = _echo_times(session, terminal, 0, "")
    os.kill(session.pid, 9)
    session.wait_exit()
    return times


def _percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def figure(program, map_path, folder, peak, raw_echo):
    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    os.chmod(os.path.join(folder, "map.pud"), 0o644)
    code, times, rss = _program_latency(program, folder, peak)
    raw = _echo_latency([raw_echo], folder)
    kernel = _echo_latency(["cat"], folder)

    median, p99 = statistics.median(times), _percentile(times, 99)
    k_median, k_p99 = statistics.median(kernel), _percentile(kernel, 99)
    r_median, r_p99 = statistics.median(raw), _percentile(raw, 99)
    limit = 2 * 1024
    met = p99 < 0.001 and rss < limit and code == 0
    fig = Figure("Keystroke-to-echo latency and peak memory when typed",
                 "99th percentile under 1 ms; peak memory under 2 MiB", met)
    fig.ratio("pelmora p99 / 1 ms", p99 / 0.001, f"{us(p99)} / 1000 µs")
    fig.ratio("pelmora p99 / kernel echo p99", p99 / k_p99, f"{us(p99)} / {us(k_p99)}")
    fig.ratio("pelmora median / kernel echo median", median / k_median,
              f"{us(median)} / {us(k_median)}")
    fig.ratio("pelmora p99 / raw echo program p99", p99 / r_p99, f"{us(p99)} / {us(r_p99)}")
    fig.ratio("pelmora median / raw echo program median", median / r_median,
              f"{us(median)} / {us(r_median)}")
    fig.ratio("pelmora peak memory / 2 MiB", rss / limit, f"{rss} KiB / {limit} KiB")
    fig.table(["echo of", "keys", "median", "p90", "p99", "max"],
              [["pelmora (reply line)", len(times), us(median), us(_percentile(times, 90)),
                us(p99), us(max(times))],
               ["raw echo program (bench/raw_echo.c)", len(raw), us(r_median),
                us(_percentile(raw, 90)), us(r_p99), us(max(raw))],
               ["kernel line mode (cat)", len(kernel), us(k_median),
                us(_percentile(kernel, 90)), us(k_p99), us(max(kernel))]],
              "Latency:")
    fig.table(["whole run", "maximum resident set size"],
              [["pelmora, 1,000 typed keys and the change", kib(rss)]], "Peak memory:")
    fig.note(f"{KEYS} keys: runs of {RUN} letters, each run then erased with {RUN} "
             "Backspaces (DEL, the terminal's erase character), about 1 ms apart.")
    if code != 0:
        fig.reason(f"the program ended with status {code}")
    if p99 >= 0.001:
        fig.reason(f"the 99th percentile is {us(p99)}")
        if r_p99 >= 0.001:
            fig.reason(f"the raw echo program, measured right after it, has a 99th percentile "
                       f"of {us(r_p99)} itself: the tail is the machine's")
    if rss >= limit:
        fig.reason(f"peak memory is {kib(rss)}")
    return fig
