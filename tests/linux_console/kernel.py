"""The kernel image to boot: the vmlinuz of Debian's current linux-image
package, taken out of the package without installing it (its modules are
some 400 MB that a boot from an initramfs does not need), and kept in the
build tree, so that the next run does not fetch it again."""

import fcntl
import glob
import os
import re
import shutil
import subprocess
import tempfile


class Unavailable(Exception):
    """Why there is no kernel to boot."""


def _run(command, cwd=None):
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise Unavailable(f"{command[0]}: {e}")
    if done.returncode != 0:
        raise Unavailable(f"{' '.join(command)} failed: {done.stderr.strip()[-500:]}")
    return done.stdout


def _package_name():
    """The versioned package that linux-image-amd64 stands for now."""
    if shutil.which("apt-cache") is None:
        raise Unavailable("no apt-cache here to find Debian's kernel package")
    depends = _run(["apt-cache", "depends", "linux-image-amd64"])
    found = re.findall(r"Depends: (linux-image-[0-9][^\s]*-amd64)\b", depends)
    if not found:
        raise Unavailable("apt-cache knows no linux-image-amd64 (has apt-get update run?)")
    return found[0]


def _fetch(package, cache):
    with tempfile.TemporaryDirectory(dir=cache) as scratch:
        _run(["apt-get", "download", "-q", package], cwd=scratch)
        debs = glob.glob(os.path.join(scratch, "*.deb"))
        if not debs:
            raise Unavailable(f"apt-get download {package} gave no package")
        # The package's data holds the image under ./boot; only that one
        # file is unpacked, beside the cache, and then moved in whole.
        data = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", debs[0]], stdout=subprocess.PIPE)
        unpacked = subprocess.run(["tar", "-x", "-C", scratch, "--wildcards", "./boot/vmlinuz-*"],
                                  stdin=data.stdout, capture_output=True, text=True)
        data.stdout.close()
        if data.wait() != 0 or unpacked.returncode != 0:
            raise Unavailable(f"no vmlinuz unpacked from {os.path.basename(debs[0])}: "
                              f"{unpacked.stderr.strip()}")
        image = glob.glob(os.path.join(scratch, "boot", "vmlinuz-*"))[0]
        target = os.path.join(cache, os.path.basename(image))
        os.replace(image, target)
        return target


def kernel_image(cache):
    """The path of a vmlinuz in `cache`, fetched first when none is there.
    Boots that run side by side wait for each other's fetch."""
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(cache, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        kept = sorted(glob.glob(os.path.join(cache, "vmlinuz-*")))
        if kept:
            return kept[-1]
        for tool in ("apt-get", "dpkg-deb", "tar"):
            if shutil.which(tool) is None:
                raise Unavailable(f"no {tool} here to fetch Debian's kernel image")
        package = _package_name()
        print(f"console-test: fetching {package} for its kernel image", flush=True)
        return _fetch(package, cache)
