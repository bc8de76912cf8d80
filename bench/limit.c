/* The least that changing the terrain can cost: open the map, read the
   terrain word, write its low byte, close. Every other program in the
   benchmark is measured against this one, built static like the program. */
#include <fcntl.h>
#include <unistd.h>

int main(void) {
  char word[2];
  const char wasteland = 2;
  int fd = open("MAP.PUD", O_RDWR);
  if (fd < 0 || pread(fd, word, 2, 106) != 2 || pwrite(fd, &wasteland, 1, 106) != 1) return 1;
  return close(fd) != 0;
}
