#pragma once

#include <cstdint>
#include <span>

#include "platform/file_system.hpp"

namespace pelmora {

// Writes `bytes` at `offset` in one positioned write, with every signal that
// would end the program held back meanwhile. When the write is refused or
// comes back short, `previous` (what the file held there, as long as
// `bytes`) is put back through the same handle, never by opening the name
// again, which could by now lead to another file. Returns the write's own
// result: a refusal, or fewer bytes than asked, is the caller's to report.
TransferResult writeWhole(FileSystem& files, FileHandle handle, std::int64_t offset,
                          std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> previous);

}  // namespace pelmora
