#pragma once

#include "objweave/PlainJsonReader.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  // The file's bytes only: `state` is notOpened or notRead when that failed,
  // and parsed (with `value` still null) when `text` holds the whole file.
  static JsonFile readText(const std::string& path) {
    JsonFile file;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
      return file;
    }
    try {
      // A regular file is read in one block of its size; whatever that did
      // not cover (a file still being written, a special file) follows
      // character by character. The file buffer throws when the system
      // refuses to read (a directory).
      std::error_code noSize;
      const std::uintmax_t size = std::filesystem::file_size(path, noSize);
      if (!noSize && size > 0) {
        file.text.resize(static_cast<std::size_t>(size));
        in.read(&file.text[0], static_cast<std::streamsize>(size));
        file.text.resize(static_cast<std::size_t>(in.gcount()));
      }
      file.text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      in.setstate(std::ios::badbit);
    }
    if (in.bad()) {
      file.text.clear();
      file.state = State::notRead;
      return file;
    }
    file.state = State::parsed;
    return file;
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
