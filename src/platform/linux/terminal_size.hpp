#pragma once

namespace pelmora {

// The largest screen modelled: more than any window shows legibly, and a
// model of a few megabytes at most.
inline constexpr int MaxScreenColumns = 1000;
inline constexpr int MaxScreenLines = 1000;

// The fewest lines the dialogue is drawn on: the last line is kept apart
// from printing, and what is printed scrolls in the lines above it, which
// must be two at least. In one, every line printed would scroll away with
// its own line break, and terminals take no scroll region of one line.
inline constexpr int MinScreenLines = 3;

struct TerminalSize {
  int width;
  int height;
};

// The size of the terminal on `fd` at this moment; 80 x 25 when it cannot
// be told. Never smaller than 8 columns and 2 lines: the last line is kept
// apart from printing, and the key-label line needs one entry; never larger
// than the largest screen modelled.
TerminalSize terminalSize(int fd);
// The lines of the terminal on `fd` as it reports them; 0 when it cannot
// be told.
int terminalLines(int fd);

}  // namespace pelmora
