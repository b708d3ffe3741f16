#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>

namespace objweave {

// The bytes of a file, mapped where the system allows it and copied into
// memory otherwise. The operation file of a large plant is tens of
// megabytes; copying it into the heap first cost a zero fill and a copy of
// all of it, only to read it once and then once more record by record.
// Only a regular file that is not empty is mapped: the others (missing,
// unreadable, a directory, a pipe) take the copying way, which words their
// failure as every other input file's. Access goes through data() and
// size() alone, so a move keeps it valid whichever way the bytes are held:
// a short copy lives inside the string and moves with it.
//
// A mapped file that shrinks while it is read makes the next access to the
// lost pages fail with SIGBUS. The input files are the plant's own
// snapshot, written before the run and read once, so nothing shrinks them.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes(FileBytes&& other) noexcept
      : text_(std::move(other.text_)),
        mapped_(std::exchange(other.mapped_, nullptr)),
        mappedSize_(std::exchange(other.mappedSize_, 0)) {}
  FileBytes& operator=(FileBytes&& other) noexcept {
    if (this != &other) {
      release();
      text_ = std::move(other.text_);
      mapped_ = std::exchange(other.mapped_, nullptr);
      mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
  }
  ~FileBytes() { release(); }

  // False, holding nothing, when `path` is not a regular file with content
  // or the system refuses to map it.
  bool map(const std::string& path) {
    release();
    // Only a path already known to name a regular file is opened here:
    // opening a named pipe would wait for its writer, and closing it again
    // would cut that writer off before the copying way reads it.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping keeps the file on its own.
    ::close(fd);
    if (mapped == MAP_FAILED) return false;
    mapped_ = mapped;
    mappedSize_ = static_cast<std::size_t>(info.st_size);
    return true;
  }

  void hold(std::string text) {
    release();
    text_ = std::move(text);
  }

  // The bytes as one string, after which nothing is held.
  std::string take() {
    std::string text = mapped_ ? std::string(data(), size()) : std::move(text_);
    release();
    return text;
  }

  const char* data() const { return mapped_ ? static_cast<const char*>(mapped_) : text_.data(); }
  std::size_t size() const { return mapped_ ? mappedSize_ : text_.size(); }

 private:
  void release() {
    if (mapped_) ::munmap(mapped_, mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    std::string().swap(text_);
  }

  std::string text_;
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};

}  // namespace objweave
