"""The interactive happy path, typed key by key on a session: "1" at the menu,
the map's name, a terrain reply, and the program's end."""

MENU_PROMPT = b"What is your choice? "
NAME_PROMPT = b"Enter the name of the PUD file to change: "
TERRAIN_PROMPT = b"What type of terrain do you want? "
INVALID = b"Invalid option!"


def keys_of(text):
    return [bytes([c]) for c in text]


def drive(session, name=b"map.pud", terrain=b"3", invalid_first=None, quiet=0.05,
          timeout=10.0):
    """With `invalid_first` the terrain screen is answered wrongly once; the
    right reply's first key then ends the pause and starts the next reply."""
    session.wait_for(MENU_PROMPT, timeout)
    session.type_keys(keys_of(b"1\r"), quiet)
    session.wait_for(NAME_PROMPT, timeout)
    session.type_keys(keys_of(name + b"\r"), quiet)
    at = session.wait_for(TERRAIN_PROMPT, timeout)
    if invalid_first is not None:
        session.type_keys(keys_of(invalid_first + b"\r"), quiet)
        session.wait_for(INVALID, timeout, at)
        session.type_keys([terrain[:1]], quiet)
        session.wait_for(TERRAIN_PROMPT, timeout, at)
        session.type_keys(keys_of(terrain[1:] + b"\r"), quiet)
    else:
        session.type_keys(keys_of(terrain + b"\r"), quiet)
    return session.wait_exit(timeout)
