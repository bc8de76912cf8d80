/* What the limit programs over a whole map pack share: the walk of the
   pack's folders (each read once), which hands every .pud file to a visit,
   and the read of a map's cells the way the section headers lead to them,
   one header after another. */
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static int namedAsMap(const char* name) {
  size_t length = strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".pud") == 0;
}

static uint32_t lengthAt(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
}

/* Whether the cells (the data of section MTXM) were read into `cells`. */
static int readCells(int fd, unsigned char* cells, size_t room) {
  unsigned char header[8];
  off_t at = 0;
  for (int sections = 0; sections < 256; ++sections) {
    if (pread(fd, header, sizeof header, at) != sizeof header) return 0;
    uint32_t length = lengthAt(header + 4);
    if (memcmp(header, "MTXM", 4) == 0) {
      return length <= room && pread(fd, cells, length, at + 8) == (ssize_t)length;
    }
    at += 8 + (off_t)length;
  }
  return 0;
}

/* `visit` gets the open folder, the map's path and its name there. */
static void walk(const char* folder, void (*visit)(int, const char*, const char*)) {
  DIR* dir = opendir(folder);
  if (dir == NULL) return;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
    if (entry->d_type == DT_DIR) {
      walk(path, visit);
    } else if (entry->d_type == DT_REG && namedAsMap(entry->d_name)) {
      visit(dirfd(dir), path, entry->d_name);
    }
  }
  closedir(dir);
}
