/*
 * Builds the display, keyboard, streams and file system around one terminal and one source of
 * signals, and links them with callbacks. The callbacks hold `this`, so the object must stay where
 * it was built.
 */
#include "platform/linux/linux_platform.hpp"

#include "platform/linux/linux_console.hpp"
#include "platform/linux/terminal_size.hpp"

namespace pelmora {

namespace {

TerminalDisplay displayOn(const TerminalDevice& terminal, const SignalEvents& signals) {
  const TerminalSize size = terminalSize(terminal.displayFd());
  // The callback keeps a reference to `signals`, which must outlive its last call.
  TerminalDisplay display(terminal.displayFd(), size.width, size.height,
                          [&signals] { return signals.endAsked(); });
  if (isLinuxConsole(terminal.displayFd())) display.onLinuxConsole();
  return display;
}

}  // namespace

LinuxPlatform::LinuxPlatform()
    : display_(displayOn(terminal_, signals_)),
      keyboard_(terminal_, clock_, signals_),
      streams_(
          signals_.fd(), terminal_.keyboardFd(), terminal_.displayFd(),
          [this] { keyboard_.takeSignals(); }, [this] { return signals_.endAsked(); }),
      fileSystem_([this] { keyboard_.takeSignals(); }),
      platform_{display_, keyboard_, clock_, streams_, fileSystem_, process_} {
  // Set before startUp, so that the handlers are in place for whatever starting the keyboard
  // brings.
  keyboard_.onContinue([this] { display_.redrawAll(); });
  keyboard_.onResize([this] { display_.redrawAll(); });
  keyboard_.onCursorStyle([this](int style) { display_.foundCursorStyle(style); });
  keyboard_.startUp();
}

}  // namespace pelmora
