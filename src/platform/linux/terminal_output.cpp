#include "platform/linux/terminal_output.hpp"

#include "platform/linux/terminal_rescue.hpp"
#include "platform/linux/write_all.hpp"
#include "platform/linux/write_without_waiting.hpp"

namespace pelmora {

void writeToTerminal(int fd, std::string_view bytes, const std::function<bool()>& endAsked) {
  if (rescue::outputGivenUp()) {
    writeWithoutWaiting(fd, bytes.data(), bytes.size());
    return;
  }
  if (writeAll(fd, bytes, endAsked) == WriteResult::GivenUp) rescue::giveUpOutput();
}

}  // namespace pelmora
