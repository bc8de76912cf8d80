"""Typed-ahead editing in the pseudo-terminal: what the program sends to the
terminal for keys that arrive faster than it reads them.

At the name prompt, one write holds 2,498 pairs of an x and a Backspace
(DEL, the terminal's erase character), then the name with its Enter, as a
paste or a fast typist on a slow link delivers them: every key changes the
reply, so every key has something to draw. Counted are the bytes the program
writes from that moment to the clearing of the terrain screen.
"""

import os
import shutil

import happy_path
from pty_session import PtySession
from results import Figure
from screens import ERASE_SCREEN, Terminal

PAIRS = 2_498
GOAL = 3.0


def figure(program, map_path, folder):
    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    os.chmod(os.path.join(folder, "map.pud"), 0o644)
    keys = b"x\x7f" * PAIRS + b"map.pud\r"
    session = PtySession([program], folder)
    session.wait_for(happy_path.MENU_PROMPT)
    session.type_keys(happy_path.keys_of(b"1\r"))
    session.wait_for(happy_path.NAME_PROMPT)
    session.settle()
    start = len(session.output)
    session.send_all(keys)
    end = session.wait_for(ERASE_SCREEN, start=start) - len(ERASE_SCREEN)
    session.wait_for(happy_path.TERRAIN_PROMPT, start=end)
    terminal = Terminal()
    terminal.feed(session.output)
    shown = "The current terrain type is Forest." in terminal.lines()
    session.type_keys(happy_path.keys_of(b"3\r"))
    code = session.wait_exit()
    spent = end - start
    per_key = spent / len(keys)
    met = per_key <= GOAL and code == 0 and shown
    fig = Figure("Typed-ahead editing", f"at most {GOAL:g} terminal bytes per key", met)
    fig.ratio("bytes written / keys", per_key, f"{spent} bytes / {len(keys)} keys")
    fig.note(f"At the name prompt, one write of {len(keys):,} keys: {PAIRS:,} times an x and a "
             "Backspace (DEL), then `map.pud` and Enter; counted are the bytes the program writes "
             "from then up to the clearing of the terrain screen, which must show the map's "
             "terrain.")
    if code != 0:
        fig.reason(f"the program ended with status {code}")
    if not shown:
        fig.reason("the terrain screen did not show the map's terrain")
    if per_key > GOAL:
        fig.reason(f"{per_key:.2f} bytes per key")
    return fig
