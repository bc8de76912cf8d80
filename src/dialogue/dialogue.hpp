#pragma once

#include <string>

#include "console/console.hpp"
#include "mapfile/file_service.hpp"

namespace pelmora {

// The program from its first step to its end: arms the error trap and runs
// the main menu. Never returns.
[[noreturn]] void runProgram(Console& console, FileService& files);
// The same for the map at a host path: the terrain screen at once, with no
// menu and no name asked for.
[[noreturn]] void runProgramOn(Console& console, FileService& files, const std::string& path);

// The program on the pieces of one system: the console, the file service
// whose open files every end closes, and the program run to its end. A
// failure that the error trap cannot take (one in its own printing, or in an
// end step) and an end asked for from outside end the program here.
[[noreturn]] void runOn(const Platform& platform);
// The same, opened on the map at a host path.
[[noreturn]] void runOn(const Platform& platform, const std::string& path);

// The banner and the two-entry menu, until a choice is made.
[[noreturn]] void MainMenu(Console& console, FileService& files);

// The program's whole job: one map file's terrain type, changed.
[[noreturn]] void TerrainChangeDialogue(Console& console, FileService& files);

// The same job on the map file at a host path, named by the user as the
// system shows it: no name prompt, and no DOS name resolved.
[[noreturn]] void TerrainChangeOfPath(Console& console, FileService& files,
                                      const std::string& path);

}  // namespace pelmora
