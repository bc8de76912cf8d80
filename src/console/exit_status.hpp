#pragma once

namespace pelmora {

// The dialogue's exit statuses, so that a script can tell its ends apart.
// An end asked for from outside has none: the process ends as asked.
inline constexpr int EndedDone = 0;      // the quit choice, or a change made
inline constexpr int EndedFailed = 1;    // the error trap, or a failure end
inline constexpr int EndedBroken = 130;  // the break, as shells report an interrupted command

}  // namespace pelmora
