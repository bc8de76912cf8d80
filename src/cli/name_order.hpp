#pragma once

#include <string_view>

#include "platform/path_form.hpp"

namespace pelmora {

// Whether the entry `a` comes before `b` where the host lists them: on
// Windows by letters without regard to case, as dir shows a folder, then by
// bytes, so that the order is one order; on Linux by bytes, as ls does in
// the C locale.
bool listedBefore(std::string_view a, std::string_view b, PathForm form = HostPathForm);

}  // namespace pelmora
