#pragma once

#include <functional>
#include <string>

namespace pelmora {

struct Replacement {
  int error = 0;           // errno of the step that failed; 0 when done
  bool otherFile = false;  // the path no longer names the file held open
};

// Makes a new file in the folder of the file that `path` names (links
// followed, so that a link keeps leading to the map), lets `fill` write it
// (returning 0 or an errno), flushes it to the disk and renames it over that
// file, which `original` has open. The new file has the old one's mode, and
// its owner where the system allows. It is made and renamed relative to the
// folder opened once, so that the folder cannot be swapped on the way, under
// a hidden name with a random part that no other file has (made with
// O_EXCL). Whatever fails, the new file is removed and the old one is left
// as it was.
Replacement replaceFile(const std::string& path, int original, const std::function<int(int)>& fill);

}  // namespace pelmora
