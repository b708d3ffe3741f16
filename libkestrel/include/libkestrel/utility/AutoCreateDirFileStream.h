#pragma once

#include <ostream>
#include <string>

#include "libkestrel/utility/DirCreator.h"
#include "libkestrel/utility/ReplacingFileBuf.h"

namespace libkestrel {

// An output file stream that first creates the directories of its path and
// replaces the file whole or not at all (ReplacingFileBuf): what is written
// goes to a temporary beside the file, and `close` renames it over the file
// only when every byte is written. The directory base is constructed first,
// so a directory that cannot be made throws before anything is touched; a
// file that cannot be opened (a directory in its place, a read-only or
// missing folder) leaves the stream in its fail state for the caller to
// test, and a write or `close` that fails sets it as well, with `reason()`
// telling why. The previous file stays as it was in every failing case.
//
// Destroyed while still open, the stream commits as `close` would when it
// goes out of scope normally (a failure is logged at ERROR with the path and
// reason), and drops what it wrote when an exception unwinds past it.
class AutoCreateDirFileStream : public DirCreator, public std::ostream {
 public:
  explicit AutoCreateDirFileStream(const std::string& path);
  ~AutoCreateDirFileStream() override;

  bool is_open() const { return file_.isOpen(); }
  // Commits the file; sets failbit when it, or any write before, failed.
  void close();
  // Drops what was written; the file keeps what it held.
  void discard();
  // Why the stream failed, in the system's words; empty while it did not.
  std::string reason() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  ReplacingFileBuf file_;
  int exceptionsAtStart_;
};

}  // namespace libkestrel
