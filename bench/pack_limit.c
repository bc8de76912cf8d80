/* The least that a command over a whole map pack can cost: walk the folders
   (each read once), and for each .pud file open it, read the map's header
   and its terrain word, and when changing, write the word's low byte and
   read the section headers one after another and the cells (MTXM), which a
   change counts those of that the new terrain lacks; close. The program's
   own batch is measured against this one, built static like the program.

     pack_limit change|list FOLDER BYTE   */
#include <dirent.h>
#include <stdint.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static int changing;
static char byte;
static long maps;

static int namedAsMap(const char* name) {
  size_t length = strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".pud") == 0;
}

static uint32_t lengthAt(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
}

static void readCells(int fd) {
  static unsigned char cells[1 << 20];
  unsigned char header[8];
  off_t at = 0;
  for (int sections = 0; sections < 256; ++sections) {
    if (pread(fd, header, sizeof header, at) != sizeof header) return;
    uint32_t length = lengthAt(header + 4);
    if (memcmp(header, "MTXM", 4) == 0) {
      if (length <= sizeof cells) (void)!pread(fd, cells, length, at + 8);
      return;
    }
    at += 8 + (off_t)length;
  }
}

static void visitMap(const char* path) {
  char header[16];
  char word[2];
  int fd = open(path, changing ? O_RDWR : O_RDONLY);
  if (fd < 0) return;
  if (pread(fd, header, sizeof header, 0) == sizeof header &&
      pread(fd, word, sizeof word, 106) == sizeof word) {
    if (changing) {
      (void)!pwrite(fd, &byte, 1, 106);
      readCells(fd);
    }
    ++maps;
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
      visitMap(path);
    }
  }
  closedir(dir);
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  changing = strcmp(argv[1], "change") == 0;
  byte = (char)atoi(argv[3]);
  walk(argv[2]);
  printf("%ld\n", maps);
  return 0;
}
