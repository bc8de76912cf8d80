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
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { LONG, FIT, COPY };
static int mode;
static long maps;
static unsigned char buffer[8 << 20];

static int namedAsMap(const char* name) {
  size_t length = strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".pud") == 0;
}

static uint32_t lengthAt(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
}

static void readCells(int fd) {
  unsigned char header[8];
  off_t at = 0;
  for (int sections = 0; sections < 256; ++sections) {
    if (pread(fd, header, sizeof header, at) != sizeof header) return;
    uint32_t length = lengthAt(header + 4);
    if (memcmp(header, "MTXM", 4) == 0) {
      if (length <= sizeof buffer && pread(fd, buffer, length, at + 8) == (ssize_t)length) ++maps;
      return;
    }
    at += 8 + (off_t)length;
  }
}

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
    readCells(fd);
  } else {
    rewrite(folder, fd, name);
  }
  close(fd);
}

static void walk(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == NULL) return;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
    if (entry->d_type == DT_DIR) {
      walk(path);
    } else if (entry->d_type == DT_REG && namedAsMap(entry->d_name)) {
      visitMap(dirfd(dir), path, entry->d_name);
    }
  }
  closedir(dir);
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  mode = strcmp(argv[1], "long") == 0 ? LONG : strcmp(argv[1], "fit") == 0 ? FIT : COPY;
  walk(argv[2]);
  printf("%ld\n", maps);
  return 0;
}
