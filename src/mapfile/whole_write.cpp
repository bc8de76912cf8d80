#include "mapfile/whole_write.hpp"

#include <exception>

namespace pelmora {

namespace {

// A put-back goes on through short writes and through an end asked for while
// it runs: that end is kept for the caller, who raises it once the file is
// as it was. A refusal ends the put-back; the first failure is the one the
// caller reports.
constexpr int PutBackAttempts = 8;

void putBack(FileSystem& files, FileHandle handle, std::int64_t offset,
             std::span<const std::uint8_t> previous, std::exception_ptr& pending) {
  std::size_t done = 0;
  for (int attempt = 0; attempt < PutBackAttempts && done < previous.size(); ++attempt) {
    try {
      const TransferResult put = files.writeAt(handle, offset + static_cast<std::int64_t>(done),
                                               previous.data() + done, previous.size() - done);
      if (put.error != SysError::None || put.count == 0) return;
      done += put.count;
    } catch (...) {
      if (!pending) pending = std::current_exception();
    }
  }
}

}  // namespace

TransferResult writeWhole(FileSystem& files, FileHandle handle, std::int64_t offset,
                          std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> previous) {
  TransferResult result{SysError::Other, 0};
  std::exception_ptr pending;
  files.withEndsHeld([&] {
    try {
      result = files.writeAt(handle, offset, bytes.data(), bytes.size());
    } catch (...) {
      pending = std::current_exception();
    }
    if (pending || result.error != SysError::None || result.count < bytes.size()) {
      putBack(files, handle, offset, previous, pending);
    }
  });
  if (pending) std::rethrow_exception(pending);
  return result;
}

}  // namespace pelmora
