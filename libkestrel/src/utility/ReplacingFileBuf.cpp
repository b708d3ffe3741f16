/*
 * A stream buffer that collects output in a temporary file beside the target and renames it over
 * the target on commit, so the target holds either its old or its complete new content. The order
 * is open, writes, then commit or discard; the destructor discards what was not committed. Open
 * temporaries are registered in a process-wide list under a mutex, so that discardAllInProgress
 * can delete them all at the end of a run. The first error sticks and blocks later writes until
 * the next open.
 */
#include "libkestrel/utility/ReplacingFileBuf.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace libkestrel {

// The temporaries being written in the process. Reached through a function
// of external linkage, so the executable's copy of this library serves the
// shared libraries' copies as well (one list per process).
struct ReplacingFilesInProgress {
  std::mutex mutex;
  std::set<std::string> temporaries;
  // Set by discardAllInProgress; from then on open and commit fail with EINTR, which reason()
  // words as the end of the run.
  bool closed = false;
};
ReplacingFilesInProgress& replacingFilesInProgress() {
  static ReplacingFilesInProgress* list = new ReplacingFilesInProgress();  // never destroyed: used up to exit
  return *list;
}

namespace {

// Where the bytes of `target` go: the file a symbolic link points to, or
// `target` itself. Writes into `out` (PATH_MAX bytes).
void replacedPath(const char* target, char* out) {
  struct stat link;
  // Resolving the link lets the rename replace the file it points to and keeps the link. If
  // realpath fails, as for a dangling link, the given path is used.
  if (::lstat(target, &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(target, out) != nullptr) return;
  std::snprintf(out, PATH_MAX, "%s", target);
}

// ".<name>.<pid>.tmp" in the directory of `path`; false when it does not fit.
bool temporaryPath(const char* path, char* out) {
  const char* slash = std::strrchr(path, '/');
  const int dirLength = slash ? static_cast<int>(slash - path + 1) : 0;
  const char* name = slash ? slash + 1 : path;
  // Stays in the target's directory because rename cannot cross file systems. For "/d/a.json" and
  // process 42, dirLength is 3 and the result is "/d/.a.json.42.tmp".
  const int written = std::snprintf(out, PATH_MAX, "%.*s.%s.%ld.tmp", dirLength, path, name,
                                    static_cast<long>(::getpid()));
  return written > 0 && written < PATH_MAX;
}

int createTemporary(const char* temporary) {
  // O_EXCL refuses a file that already exists, so a leftover is noticed and not written into. The
  // umask narrows the 0666 mode.
  int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    // left by an earlier process that had the same id and was killed
    ::unlink(temporary);
    fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  return fd;
}

bool writeFd(int fd, const char* data, std::size_t size, int& error) {
  while (size > 0) {
    // write may accept only part of the data, so the loop moves on by what was taken; an
    // interrupted call is repeated.
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool isDirectory(const char* path) {
  struct stat status;
  return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ReplacingFileBuf::~ReplacingFileBuf() { discard(); }

bool ReplacingFileBuf::open(const std::string& target) {
  // Reopening drops an uncommitted file first, and only then is the old error cleared.
  discard();
  error_ = 0;
  char path[PATH_MAX];
  char temporary[PATH_MAX];
  replacedPath(target.c_str(), path);
  if (isDirectory(path)) {
    fail(EISDIR);
    return false;
  }
  if (!temporaryPath(path, temporary)) {
    fail(ENAMETOOLONG);
    return false;
  }
  target_ = path;
  temporary_ = temporary;
  {
    ReplacingFilesInProgress& list = replacingFilesInProgress();
    // The closed check, the creation and the registration share one lock, so discardAllInProgress
    // either finds this temporary in the list or keeps it from being created.
    std::lock_guard<std::mutex> lock(list.mutex);
    if (list.closed) {
      fail(EINTR);
      return false;
    }
    fd_ = createTemporary(temporary);
    if (fd_ < 0) {
      fail(errno);
      return false;
    }
    list.temporaries.insert(temporary_);
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return true;
}

bool ReplacingFileBuf::commit() {
  if (fd_ < 0) {
    // Committing without an open file is an error, but an earlier cause is kept if there is one.
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  if (!flushBuffer()) {
    discard();
    return false;
  }
  const int fd = fd_;
  // Cleared before closing, so that the descriptor cannot be closed a second time.
  fd_ = -1;
  if (::close(fd) != 0 && error_ == 0) error_ = errno;  // a delayed write error surfaces here
  ReplacingFilesInProgress& list = replacingFilesInProgress();
  // Held across rename and erase, so discardAllInProgress cannot delete the temporary between the
  // closed check and the rename.
  std::lock_guard<std::mutex> lock(list.mutex);
  if (error_ == 0 && list.closed) error_ = EINTR;
  if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) ::unlink(temporary_.c_str());
  list.temporaries.erase(temporary_);
  temporary_.clear();
  return error_ == 0;
}

void ReplacingFileBuf::discard() {
  // Without a put area every later write goes to overflow or xsputn, which refuse it while no file
  // is open. error_ is left alone so reason() still works.
  setp(nullptr, nullptr);
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ReplacingFilesInProgress& list = replacingFilesInProgress();
  std::lock_guard<std::mutex> lock(list.mutex);
  ::unlink(temporary_.c_str());
  list.temporaries.erase(temporary_);
  temporary_.clear();
}

std::string ReplacingFileBuf::reason() const {
  if (error_ == EINTR) return "the run is ending";
  return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

void ReplacingFileBuf::fail(int error) {
  // Keeps the first cause; a zero code becomes EIO so that a failure cannot look like success.
  if (error_ == 0) error_ = error == 0 ? EIO : error;
}

bool ReplacingFileBuf::writeAll(const char* data, std::size_t size) {
  if (error_ != 0 || fd_ < 0) return false;
  int error = 0;
  if (writeFd(fd_, data, size, error)) return true;
  fail(error);
  return false;
}

bool ReplacingFileBuf::flushBuffer() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  const bool written = pending == 0 ? error_ == 0 : writeAll(pbase(), pending);
  // The buffer is emptied even if the write failed: the pending bytes are gone, and error_ makes
  // commit fail.
  if (fd_ >= 0) setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

ReplacingFileBuf::int_type ReplacingFileBuf::overflow(int_type c) {
  if (fd_ < 0 || !flushBuffer()) return traits_type::eof();
  // An eof argument asks only for a flush, so success is reported with a value that is not eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize ReplacingFileBuf::xsputn(const char* data, std::streamsize size) {
  if (fd_ < 0 || error_ != 0) return 0;
  const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  const std::size_t count = static_cast<std::size_t>(size);
  if (count <= room) {
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return size;
  }
  if (!flushBuffer()) return 0;
  // After the flush, data smaller than the buffer is collected there, while larger blocks go
  // straight to the file without a copy.
  if (count < sizeof buffer_) {
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return size;
  }
  return writeAll(data, count) ? size : 0;
}

int ReplacingFileBuf::sync() { return fd_ >= 0 && flushBuffer() ? 0 : -1; }

// Writes a whole file in one call and returns 0 or an errno value. It bypasses the list and its
// mutex, so it still works after discardAllInProgress has closed the list.
int ReplacingFileBuf::writeWhole(const char* target, const char* data, std::size_t size) noexcept {
  char path[PATH_MAX];
  char temporary[PATH_MAX];
  replacedPath(target, path);
  if (isDirectory(path)) return EISDIR;
  if (!temporaryPath(path, temporary)) return ENAMETOOLONG;
  const int fd = createTemporary(temporary);
  if (fd < 0) return errno;
  int error = 0;
  writeFd(fd, data, size, error);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary, path) != 0) error = errno;
  if (error != 0) ::unlink(temporary);
  return error;
}

void ReplacingFileBuf::discardAllInProgress() noexcept {
  ReplacingFilesInProgress& list = replacingFilesInProgress();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.closed = true;
  // Only the names are deleted; the descriptors and list entries stay with their owners, which
  // clean them up in commit or discard.
  for (const std::string& temporary : list.temporaries) ::unlink(temporary.c_str());
}

}  // namespace libkestrel
