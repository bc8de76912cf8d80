#include "platform/linux/linux_platform.hpp"

#include "platform/linux/guide_path.hpp"
#include "platform/linux/linux_console.hpp"
#include "platform/linux/terminal_size.hpp"

namespace pelmora {

namespace {

TerminalDisplay displayOn(const TerminalSession& session) {
  const TerminalSize size = terminalSize(session.sizeFd());
  TerminalDisplay display(session.displayFd(), size.width, size.height);
  if (isLinuxConsole(session.displayFd())) display.onLinuxConsole();
  return display;
}

}  // namespace

LinuxPlatform::LinuxPlatform()
    : session_(clock_),
      display_(displayOn(session_)),
      keyboard_(session_, clock_),
      streams_(session_),
      fileSystem_(session_),
      platform_{display_, keyboard_, clock_, streams_, fileSystem_, process_, installedGuidePath} {
  session_.serve(display_);
  keyboard_.startUp();
}

}  // namespace pelmora
