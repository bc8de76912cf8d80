#pragma once

#include <functional>

namespace pelmora::testing {

// Runs `body` in a forked child as a user for whom permission bits count:
// the user nobody when the tests run as root, the test's own user otherwise.
// Returns the child's exit status: what `body` returned, 125 when it threw,
// 126 when the user could not be changed, -1 when the child did not exit.
int exitStatusOfUnprivileged(const std::function<int()>& body);

}  // namespace pelmora::testing
