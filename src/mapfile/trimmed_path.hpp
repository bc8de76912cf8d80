#pragma once

#include <string>

#include "platform/path_form.hpp"

namespace pelmora {

// A host path ('/' between its parts) as the system itself would take it
// from the user. Windows drops the dots and spaces that end a path's last
// name ("islands.pud." and "islands.pud " open islands.pud), and no file
// can be named so; the program reaches its files by a form that the system
// takes as it is, so it drops them itself. Left alone: a name of dots alone
// ("." and ".." are folders), a name that nothing would be left of, a
// pattern ("*." is the names without an extension), a path that ends in a
// separator, one after a "//?/" or "//./" prefix (which asks for no
// rewriting), and every path of a system that keeps names as they are.
std::string trimmedAsTheSystemDoes(std::string path, PathForm form = HostPathForm);

}  // namespace pelmora
