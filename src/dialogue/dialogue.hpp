#pragma once

#include "console/console.hpp"
#include "mapfile/file_service.hpp"

namespace pelmora {

// The program from its first step to its end: arms the error trap and runs
// the main menu. Never returns.
[[noreturn]] void runProgram(Console& console, FileService& files);

// The banner and the two-entry menu, until a choice is made.
[[noreturn]] void MainMenu(Console& console, FileService& files);

// The program's whole job: one map file's terrain type, changed.
[[noreturn]] void TerrainChangeDialogue(Console& console, FileService& files);

}  // namespace pelmora
