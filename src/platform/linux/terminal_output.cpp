/*
 * Picks a waiting or a non-waiting write by a process-wide flag; a refused write leaves it unset,
 * so the next call tries in full again.
 */
#include "platform/linux/terminal_output.hpp"

#include "platform/linux/signal_events.hpp"
#include "platform/linux/terminal_rescue.hpp"
#include "platform/linux/write_all.hpp"
#include "platform/linux/write_without_waiting.hpp"

namespace pelmora {

void writeToTerminal(int fd, std::string_view bytes) {
  if (rescue::outputGivenUp()) {
    writeWithoutWaiting(fd, bytes.data(), bytes.size());
    return;
  }
  if (writeAll(fd, bytes, SignalEvents::endAsked) == WriteResult::GivenUp) rescue::giveUpOutput();
}

}  // namespace pelmora
