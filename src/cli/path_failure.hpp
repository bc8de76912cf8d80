#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

// Why one path of a command could not be done, in the words printed after
// its name. The command goes on with the next path.
class PathFailure : public std::runtime_error {
 public:
  explicit PathFailure(const std::string& reason) : std::runtime_error(reason) {}
};

// The reason printed for a refusal of the system: the system's own words for
// the refusal it numbered `code`, as the usual commands print them, so that
// two refusals are never told as one; the program's words for the kind
// where the system gave no number (a refusal the program made itself).
std::string reasonFor(FileSystem& files, SysError error, int code);

// The failure for such a refusal.
PathFailure refusal(FileSystem& files, SysError error, int code);

// The reason for a path that is no map: not a regular file, or without the
// map header.
inline constexpr const char* NotAMapFile = "not a map file";
// A map whose terrain word names none of the four terrains: what a change
// would make of it is not known, so it is not made.
inline constexpr const char* TerrainWordUnknown = "terrain word unknown";
// A map that another change (this program's dialogue, or another command)
// holds at the moment.
inline constexpr const char* HeldByAnotherProgram = "held by another program";

// A map whose change is made by writing a new map beside it, in a folder
// that may not be written: the map itself may be writable, so the reason
// names the folder.
inline constexpr const char* FolderNotWritable = "its folder may not be written";

// A file too large to be read whole for a fitting: no map anybody plays.
inline constexpr const char* TooLargeToFit = "too large to fit";

// "pelmora: PATH: reason", one line on the error stream.
void reportFailure(TextOutput& err, std::string_view path, const PathFailure& failure);

}  // namespace pelmora
