#pragma once

#include "platform/text_output.hpp"

namespace pelmora {

// A form that changes nothing has nothing left to do once the reader of its
// output has gone (`pelmora -l -R . | head`): what it would still find
// reaches nobody. It ends there, at once and without a word, as ls and find
// do; a change goes on, since its maps are the work and its lines only
// tell of it.
struct ReaderGone {};

inline void endIfReaderGone(TextOutput& out) {
  if (out.readerGone()) throw ReaderGone{};
}

}  // namespace pelmora
