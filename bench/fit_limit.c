/* The least that the two tile commands over a whole map pack can cost: walk
   the folders (each read once), and for each .pud file
     long   open it, read its section headers one after another and the data
            of its MTXM section (the cells), close;
     fit    open it, read it whole, write the whole copy to a new file in
            the same folder, flush the copy (and, with "fit", the folder
            after the rename) and rename it over the map, close;
     copy   the same as fit without either flush.
   The program's own commands are measured against these, built static like
   the program.

     fit_limit long|fit|copy FOLDER   */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "pack_walk.h"

enum { LONG, FIT, COPY };
static int mode;
static long maps;
static unsigned char buffer[8 << 20];

static void rewrite(int folder, int fd, const char* name) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size > (off_t)sizeof buffer) return;
  if (pread(fd, buffer, st.st_size, 0) != st.st_size) return;
  const char* copyName = ".fit_limit.new";
  int copy = openat(folder, copyName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (copy < 0) return;
  int written = write(copy, buffer, st.st_size) == st.st_size;
  if (mode == FIT) written = written && fsync(copy) == 0;
  close(copy);
  if (written && renameat(folder, copyName, folder, name) == 0) {
    if (mode == FIT) fsync(folder);
    ++maps;
  } else {
    unlinkat(folder, copyName, 0);
  }
}

static void visitMap(int folder, const char* path, const char* name) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (mode == LONG) {
    if (readCells(fd, buffer, sizeof buffer)) ++maps;
  } else {
    rewrite(folder, fd, name);
  }
  close(fd);
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  mode = strcmp(argv[1], "long") == 0 ? LONG : strcmp(argv[1], "fit") == 0 ? FIT : COPY;
  walk(argv[2], visitMap);
  printf("%ld\n", maps);
  return 0;
}
