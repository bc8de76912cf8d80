/*
 * Orders two names by a case-blind comparison on Windows, with bytes deciding only between names
 * equal but for case, and by bytes alone elsewhere.
 */
#include "cli/name_order.hpp"

#include <algorithm>

#include "platform/ascii.hpp"

namespace pelmora {

bool listedBefore(std::string_view a, std::string_view b, PathForm form) {
  if (form == PathForm::Windows) {
    const auto folded = [](char x, char y) { return upperCased(x) < upperCased(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
    // Without this reverse test, "B" and "a" would each come before the other.
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  }
  return a < b;
}

}  // namespace pelmora
