#include "platform/linux/posix_process.hpp"

#include <unistd.h>

namespace pelmora {

// Everything that must outlive the process (files, the terminal) has been
// closed and restored by the console's end, so nothing is left for exit
// handlers to do.
void PosixProcess::exit(int status) {
  ::_exit(status);
}

}  // namespace pelmora
