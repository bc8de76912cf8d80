#pragma once

#include <string>

#include "e2e/vterm_screen.hpp"

namespace pelmora::e2e {

// A picture of the screen as the terminal shows it: light grey text on
// black in a fixed-width font, with the cursor where it stands when it is
// visible. The same screen always gives the same bytes.
std::string screenSvg(const VtermScreen& screen);

// The same, with the cells' colours: each cell's background, and the upper
// half blocks of a map's picture in their own colour above it.
std::string colourScreenSvg(const VtermScreen& screen);

}  // namespace pelmora::e2e
