"""The figures, as printed on the terminal and written into RESULTS.md."""


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def us(seconds):
    return f"{seconds * 1e6:.0f} µs"


def kib(kilobytes):
    return f"{kilobytes} KiB ({kilobytes / 1024:.2f} MiB)"


class Figure:
    def __init__(self, title, goal, met):
        self.title = title
        self.goal = goal
        self.met = met
        self.tables = []
        self.ratios = []
        self.notes = []
        self.reasons = []
        self.lists = []

    def table(self, header, rows, caption=None):
        self.tables.append((caption, header, rows))

    def ratio(self, name, value, raw):
        self.ratios.append((name, value, raw))

    def listing(self, caption, lines):
        self.lists.append((caption, lines))

    def note(self, text):
        self.notes.append(text)

    def reason(self, text):
        self.reasons.append(text)

    @property
    def verdict(self):
        return "met" if self.met else "missed"


def _markdown_table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return out


def render_markdown(machine, figures, command):
    out = ["# Benchmark results", "",
           f"Written by `{command}` on {machine['date']}.", "",
           f"Machine: {machine['nproc']} processors ({machine['cpu']}), "
           f"Linux {machine['kernel']}; load average {machine['load']} at the end.", "",
           "Each ratio is of two figures measured side by side in the same run; the raw "
           "numbers stand beside it.", ""]
    out += _markdown_table(["figure", "goal", "result"],
                           [[f.title, f.goal, f.verdict] for f in figures])
    for f in figures:
        out += ["", f"## {f.title}", "", f"Goal: {f.goal}. **{f.verdict.capitalize()}.**", ""]
        if f.ratios:
            out += _markdown_table(["ratio", "value", "raw"],
                                   [[n, f"{v:.2f}", raw] for n, v, raw in f.ratios])
            out.append("")
        for caption, header, rows in f.tables:
            if caption:
                out += [caption, ""]
            out += _markdown_table(header, rows)
            out.append("")
        for caption, lines in f.lists:
            out += [caption, "", "```"] + lines + ["```", ""]
        if f.reasons:
            out += ["Why the goal is missed:", ""] + [f"- {r}" for r in f.reasons] + [""]
        out += [n + "\n" for n in f.notes]
    return "\n".join(out).rstrip() + "\n"


def render_text(figures):
    out = []
    for f in figures:
        out += ["", f"== {f.title}: {f.verdict.upper()} (goal: {f.goal})"]
        for n, v, raw in f.ratios:
            out.append(f"   {v:8.2f}  {n}   [{raw}]")
        for caption, header, rows in f.tables:
            if caption:
                out.append(f"   {caption}")
            widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
            for row in [header] + rows:
                out.append("   " + "  ".join(str(c).ljust(w) for c, w in zip(row, widths)))
        for caption, lines in f.lists:
            out += [f"   {caption}"] + ["     " + line for line in lines]
        for r in f.reasons:
            out.append(f"   missed: {r}")
    return "\n".join(out)
