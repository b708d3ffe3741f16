/*
 * An output stream that creates the parent directory of its path and writes through a
 * ReplacingFileBuf, so the target changes only when close or the destructor commits.
 */
#include "libkestrel/utility/AutoCreateDirFileStream.h"

#include <exception>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace libkestrel {

AutoCreateDirFileStream::AutoCreateDirFileStream(const std::string& path)
    : DirCreator(path, false), std::ostream(nullptr), path_(path), exceptionsAtStart_(std::uncaught_exceptions()) {
  // file_ is constructed after the ostream base, so it is attached here; rdbuf also clears the
  // badbit set by the null buffer.
  rdbuf(&file_);
  if (!file_.open(path)) setstate(std::ios::failbit);
}

AutoCreateDirFileStream::~AutoCreateDirFileStream() {
  if (!file_.isOpen()) return;
  // More exceptions in flight than at construction mean this scope is being unwound, so the
  // partial output is dropped.
  if (std::uncaught_exceptions() > exceptionsAtStart_) {
    file_.discard();
    return;
  }
  if (!file_.commit()) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "can not write file " << path_ << ": " << file_.reason());
  }
}

void AutoCreateDirFileStream::close() {
  if (!file_.isOpen()) {
    setstate(std::ios::failbit);
    return;
  }
  if (fail()) {
    file_.discard();
    return;
  }
  if (!file_.commit()) setstate(std::ios::failbit);
}

void AutoCreateDirFileStream::discard() { file_.discard(); }

std::string AutoCreateDirFileStream::reason() const {
  const std::string why = file_.reason();
  return why.empty() && fail() ? "the write failed" : why;
}

}  // namespace libkestrel
