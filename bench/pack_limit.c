/* The least that a command over a whole map pack can cost: walk the folders
   (each read once), and for each .pud file open it, read the map's header
   and its terrain word, and when changing, write the word's low byte and
   read the section headers one after another and the cells (MTXM), which a
   change counts those of that the new terrain lacks; close. The program's
   own batch is measured against this one, built static like the program.

     pack_limit change|list FOLDER BYTE   */
#include <fcntl.h>
#include <stdlib.h>

#include "pack_walk.h"

static int changing;
static char byte;
static long maps;

static void visitMap(int folder, const char* path, const char* name) {
  (void)folder;
  (void)name;
  static unsigned char cells[1 << 20];
  char header[16];
  char word[2];
  int fd = open(path, changing ? O_RDWR : O_RDONLY);
  if (fd < 0) return;
  if (pread(fd, header, sizeof header, 0) == sizeof header &&
      pread(fd, word, sizeof word, 106) == sizeof word) {
    if (changing) {
      (void)!pwrite(fd, &byte, 1, 106);
      readCells(fd, cells, sizeof cells);
    }
    ++maps;
  }
  close(fd);
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  changing = strcmp(argv[1], "change") == 0;
  byte = (char)atoi(argv[3]);
  walk(argv[2], visitMap);
  printf("%ld\n", maps);
  return 0;
}
