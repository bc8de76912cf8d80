#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.hpp"

namespace pelmora {

// The device names that a typed name can stand for.
enum class Device : std::uint8_t { Kybd, Scrn, Cons, Com1, Com2, Lpt1, Lpt2, Lpt3, Pipe };

// A component of a name is at most eight characters and an extension of
// three, after a dot.
inline constexpr std::size_t NamePartLength = 8;
inline constexpr std::size_t ExtensionLength = 3;

// Components are separated by a backslash or a slash alike.
constexpr bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The longest resolved name, drive and directory included.
inline constexpr std::size_t MaxResolvedNameLength = 129;

// A drive that exists, with its current directory below the root in resolved
// form ("GAMES\WAR2", empty at the root), or nothing when it cannot be told.
struct Drive {
  std::optional<std::string> currentDirectory;
};

// The drives that names are resolved against. A drive letter that is not in
// the table names no drive at all.
struct DriveTable {
  char currentDrive = 'C';
  std::map<char, Drive> drives;
};

// A typed name resolved: a device, or a file's full name ("C:\MAPS\W.PUD"),
// both as the text that is shown and as the parts that are walked.
struct ResolvedName {
  std::optional<Device> device;
  std::string text;  // for a device, the name as typed
  char drive = 0;    // upper case; none for a device
  // What follows each separator after the drive, in DOS form: "MAPS",
  // "W.PUD". Empty where two separators meet, and last where the name ends
  // in one, as it does when it names a folder.
  std::vector<std::string> components;
  // For a name that began at the current directory, how many of the
  // components in front are still the directory's: ".." can take some back
  // out. What follows them is what was typed.
  std::optional<std::size_t> directoryComponents;
};

// Resolves a typed name (not empty) in code page 437 against the drives.
// Raises a RunTimeFailure for a name that breaks the rules: bad file name,
// or device unavailable for a drive that does not exist or whose current
// directory is needed but cannot be told.
ResolvedName resolveName(std::string_view typed, const DriveTable& drives);

}  // namespace pelmora
