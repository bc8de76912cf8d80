#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/path_form.hpp"

namespace pelmora {

// Host paths here have '/' between their parts, whatever the system.

// The length of the part of `path` that names where it starts, and that is
// never a name in a folder, nor a pattern: the separators that start it
// ("/"), and on Windows a drive with the separators after it ("C:/"; "C:"
// alone, for the drive's current folder), a network share with the
// separators after it ("//server/share/"), or a "//?/" or "//./" prefix
// with what follows it up to the first folder ("//?/C:/",
// "//?/UNC/server/share/", "//./PhysicalDrive0"). 0 for a path that starts
// in the working folder.
std::size_t hostRootLength(std::string_view path, PathForm form = HostPathForm);

// Whether `path` is a Windows drive's current folder named by its letter
// alone ("C:"): a name joined to it follows it without a separator.
bool isDriveFolder(std::string_view path, PathForm form = HostPathForm);

// The folder that holds what `path` names, and its name there: "." for a
// path of one name, the root itself for a name just below a root
// ("C:/" and "x.pud" for "C:/x.pud", "C:" and "x.pud" for "C:x.pud").
std::pair<std::string, std::string> parentAndName(const std::string& path,
                                                  PathForm form = HostPathForm);

}  // namespace pelmora
