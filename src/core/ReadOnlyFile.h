// A file opened for reading without ever waiting at the open: a FIFO in a
// file's place would otherwise hold the game until something writes to it.
// Only a regular file is read; a folder, a FIFO or a device reads as nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mellox {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // The size of a regular file; nothing when it is missing, cannot be opened
  // or is no regular file.
  std::optional<std::uint64_t> RegularSize() const;
  // Reads length bytes at offset into out; false when the file has fewer.
  bool ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const;

 private:
  int fd_;
};

}  // namespace mellox
