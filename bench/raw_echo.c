/* The quickest echo a program of its own can give: the terminal in raw
   mode, each byte written back as it is read, DEL as the erase of the cell
   before. It pays for the same wake-up, read and write as the program under
   test and for nothing else, so that its latency tells the machine's share
   of the program's. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios mode;
  if (tcgetattr(0, &mode) != 0) return 1;
  cfmakeraw(&mode);
  if (tcsetattr(0, TCSANOW, &mode) != 0) return 1;
  char bytes[256];
  ssize_t n;
  while ((n = read(0, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      const int ok = bytes[i] == 0x7f ? write(1, "\b \b", 3) == 3 : write(1, bytes + i, 1) == 1;
      if (!ok) return 1;
    }
  }
  return 0;
}
