"""The guest's whole file system, as an initramfs: busybox, the program
under test, a map and the /init that runs them."""

import gzip
import os
import shutil
import subprocess


def make_initramfs(work, program, busybox, init, map_file):
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    for folder in ("bin", "dev", "proc", "sys", "maps"):
        os.makedirs(os.path.join(root, folder))
    shutil.copy(busybox, os.path.join(root, "bin", "busybox"))
    shutil.copy(program, os.path.join(root, "pelmora"))
    shutil.copy(init, os.path.join(root, "init"))
    shutil.copy(map_file, os.path.join(root, "maps", "farscape.pud"))
    for name in ("bin/busybox", "pelmora", "init"):
        os.chmod(os.path.join(root, name), 0o755)
    names = []
    for folder, subfolders, files in os.walk(root):
        for name in sorted(subfolders) + sorted(files):
            names.append(os.path.relpath(os.path.join(folder, name), root))
    archive = subprocess.run(["cpio", "--quiet", "-o", "-H", "newc", "-R", "0:0"], cwd=root,
                             input="\n".join(names).encode() + b"\n", capture_output=True,
                             check=True).stdout
    path = os.path.join(work, "initrd.gz")
    with gzip.open(path, "wb", compresslevel=1) as out:
        out.write(archive)
    return path
