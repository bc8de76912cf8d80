"""The facts about the machine that every figure depends on."""

import datetime
import os
import platform


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def busy_note():
    """A warning when other work shares the machine: the fixed cost of starting
    any process then grows, and every ratio of whole processes shrinks
    towards 1, which can hide a cost as well as show one."""
    load = os.getloadavg()[0]
    processors = len(os.sched_getaffinity(0))
    if load <= processors / 2:
        return None
    return (f"The machine was busy while this ran (load average {load:.1f} on {processors} "
            "processors): the ratios of whole processes are diluted towards 1; run it again "
            "on a quiet machine before trusting a verdict.")


def describe():
    return {
        "load": f"{os.getloadavg()[0]:.1f}",
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "nproc": len(os.sched_getaffinity(0)),
        "cpu": cpu_model(),
        "kernel": platform.release(),
    }
