#pragma once

#include "objweave/PlainJsonReader.h"

#include <json/reader.h>
#include <json/value.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace objweave {

// One input file read whole and parsed, comments allowed. Every reader of
// configuration, data and rule files starts here, so they agree on what
// "cannot be read" means and each keeps only its own way of reporting it.
// The text is read into memory before parsing because the reader's stream
// overload frees its buffer before the messages that point into it are
// formatted. Text after the first value, other than blanks and comments,
// makes the file malformed. Nothing is logged or thrown here: the caller
// words the failure.
struct JsonFile {
  enum class State {
    parsed,     // `value` holds the file's content
    notOpened,  // missing, or no permission
    notRead,    // opened, but reading stopped half way (a directory, an I/O error)
    notRegular, // a named pipe, a device or a socket; `messages` says which, and it was not read
    malformed,  // read whole; `messages` holds the reader's formatted messages
  };

  State state = State::notOpened;
  std::string text;
  Json::Value value;
  std::string messages;

  bool parsed() const { return state == State::parsed; }

  static JsonFile read(const std::string& path) {
    JsonFile file = readText(path);
    if (file.state != State::parsed) return file;
    return fromText(std::move(file.text));
  }

  // The file's bytes only: `state` is notOpened, notRead or notRegular when
  // that failed, and parsed (with `value` still null) when `text` holds the
  // whole file. Only a regular file (or a link to one) is read, and never
  // more than the size it had when opened: a named pipe would block the
  // open or the read for ever, and a device such as /dev/zero never ends.
  // The kind is judged before the open, which then does not wait for a
  // writer, and again on the opened file, which a rename in between cannot
  // fool.
  static JsonFile readText(const std::string& path) {
    JsonFile file;
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && !refuseKind(status, file)) return file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return file;
    if (::fstat(fd, &status) != 0) {
      ::close(fd);
      file.state = State::notRead;
      return file;
    }
    if (!refuseKind(status, file)) {
      ::close(fd);
      return file;
    }
    const std::size_t size = static_cast<std::size_t>(status.st_size);
    try {
      file.text.resize(size);
    } catch (...) {
      ::close(fd);
      throw;
    }
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd, &file.text[done], size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        ::close(fd);
        file.text.clear();
        file.state = State::notRead;
        return file;
      }
      if (got == 0) break;  // the file shrank while it was read
      done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    file.text.resize(done);
    file.state = State::parsed;
    return file;
  }

  // "a named pipe", "a character device", ...: what a path that is not a
  // regular file is, for the messages that refuse it.
  static const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    return "an unknown kind of file";
  }

  // The same judgement of text already in memory. Plain text takes the
  // quick reader, which builds the value jsoncpp would; whatever it refuses
  // (comments, a malformed or odd text) jsoncpp judges in its own words.
  static JsonFile fromText(std::string text) {
    JsonFile file;
    file.text = std::move(text);
    PlainJsonReader plain;
    if (plain.parse(file.text.data(), file.text.data() + file.text.size(), file.value)) {
      file.state = State::parsed;
      return file;
    }
    file.value = Json::Value();
    Json::Reader reader;
    bool read = false;
    try {
      read = reader.parse(file.text, file.value, true);
    } catch (const std::exception& error) {
      // The reader throws where it gives up on a text instead of judging it
      // (nesting deeper than its stack limit); that text is malformed too,
      // and its callers name the file as they do for any other.
      file.state = State::malformed;
      file.messages = std::string(error.what()) + "\n";
      file.value = Json::Value();
      return file;
    }
    if (!read) {
      file.state = State::malformed;
      file.messages = reader.getFormattedErrorMessages();
      file.value = Json::Value();
      return file;
    }
    // The reader stops after the first value and ignores the rest; a second
    // value or a stray bracket there is most often half of an edit, and
    // reading on would plan from what the user did not mean.
    const std::size_t extra = extraTextAt(file.text, static_cast<std::size_t>(file.value.getOffsetLimit()));
    if (extra != std::string::npos) {
      file.state = State::malformed;
      file.messages = positionOf(file.text, extra) + "  Extra non-whitespace after JSON value.\n";
      file.value = Json::Value();
      return file;
    }
    file.state = State::parsed;
    return file;
  }

 private:
  // True for a regular file. A directory is notRead, as reading one fails;
  // any other kind is notRegular, with its kind in `messages`.
  static bool refuseKind(const struct stat& status, JsonFile& file) {
    if (S_ISREG(status.st_mode)) return true;
    if (S_ISDIR(status.st_mode)) {
      file.state = State::notRead;
    } else {
      file.state = State::notRegular;
      file.messages = std::string("not a regular file (") + kindOf(status.st_mode) + ")";
    }
    return false;
  }

  // Where something other than blanks and comments follows `end`, or npos.
  static std::size_t extraTextAt(const std::string& text, std::size_t end) {
    std::size_t pos = end;
    while (pos < text.size()) {
      const char c = text[pos];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos;
      } else if (text.compare(pos, 2, "//") == 0) {
        pos = text.find('\n', pos);
      } else if (text.compare(pos, 2, "/*") == 0) {
        const std::size_t close = text.find("*/", pos + 2);
        if (close == std::string::npos) return pos;
        pos = close + 2;
      } else {
        return pos;
      }
    }
    return std::string::npos;
  }

  // The reader's own form of a position: "* Line 3, Column 2\n".
  static std::string positionOf(const std::string& text, std::size_t pos) {
    std::size_t line = 1;
    std::size_t lineBegin = 0;
    for (std::size_t i = 0; i < pos; ++i) {
      if (text[i] == '\n') {
        ++line;
        lineBegin = i + 1;
      }
    }
    return "* Line " + std::to_string(line) + ", Column " + std::to_string(pos - lineBegin + 1) + "\n";
  }
};

}  // namespace objweave
