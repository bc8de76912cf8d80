#pragma once

#include <cstdint>

namespace pelmora {

// How the host's paths begin. On Linux a path is absolute when it starts
// with '/', and any other text is a name. On Windows a path may start with
// a drive ("C:/", the drive's root; "C:", the drive's current folder), a
// network share ("//server/share/") or a prefix that hands the rest to the
// system as it is ("//?/C:/", "//./C:/"), and a name can never hold ':',
// '*' or '?'.
enum class PathForm : std::uint8_t { Posix, Windows };

#ifdef _WIN32
inline constexpr PathForm HostPathForm = PathForm::Windows;
#else
inline constexpr PathForm HostPathForm = PathForm::Posix;
#endif

}  // namespace pelmora
