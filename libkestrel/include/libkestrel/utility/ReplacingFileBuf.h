#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace libkestrel {

// A file written whole or not at all. Bytes go to a temporary file beside
// the target (".<name>.<pid>.tmp" in the target's directory), and `commit`
// renames it over the target only after every byte was written and the file
// closed; `discard`, a failed write or a failed commit remove the temporary
// and leave whatever the target held untouched. A reader of the target, or
// a run killed at any point, sees the old file or the new one, never a part.
// A target that is a symbolic link is replaced where the link points.
//
// The first failure is kept with its system reason (no space left on the
// device, file too large, not a directory, read-only file system), and
// every later write fails too, so the caller reports one cause. Temporaries
// still being written are listed process-wide, so that a run ended by a
// signal can remove them (`discardAllInProgress`) before it exits; after
// that call no temporary is renamed any more.
//
// Not thread-safe per object; different objects may be used on different
// threads.
class ReplacingFileBuf : public std::streambuf {
 public:
  ReplacingFileBuf() = default;
  ~ReplacingFileBuf() override;
  ReplacingFileBuf(const ReplacingFileBuf&) = delete;
  ReplacingFileBuf& operator=(const ReplacingFileBuf&) = delete;

  // Creates the temporary for `target`; false (with `error()` set) when it
  // cannot be created. A target that is a directory is refused here.
  bool open(const std::string& target);
  bool isOpen() const { return fd_ >= 0; }
  // Writes what is buffered, closes and renames; false, with the temporary
  // removed, when any step or an earlier write failed.
  bool commit();
  // Removes the temporary; the target keeps what it held.
  void discard();

  // The system's errno of the first failure; 0 while nothing failed.
  int error() const { return error_; }
  // The reason of the first failure in words ("File too large").
  std::string reason() const;

  // Writes `size` bytes whole to `path` the same way, without allocating and
  // without throwing, so it can run before the C++ runtime is set up.
  // Returns 0 or the errno of the failure.
  static int writeWhole(const char* path, const char* data, std::size_t size) noexcept;
  // Removes every temporary still being written in the process and blocks
  // every later commit. For the end of a run that a signal cuts short.
  static void discardAllInProgress() noexcept;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool flushBuffer();
  bool writeAll(const char* data, std::size_t size);
  void fail(int error);

  int fd_ = -1;
  int error_ = 0;
  std::string target_;
  std::string temporary_;
  char buffer_[1 << 16];
};

}  // namespace libkestrel
