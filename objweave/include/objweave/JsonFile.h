#pragma once

#include <json/reader.h>
#include <json/value.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace objweave {

// One input file read whole and parsed, comments allowed. Every reader of
// configuration, data and rule files starts here, so they agree on what
// "cannot be read" means and each keeps only its own way of reporting it.
// The text is read into memory before parsing because the reader's stream
// overload frees its buffer before the messages that point into it are
// formatted. Nothing is logged or thrown here: the caller words the failure.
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
    JsonFile file;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
      return file;
    }
    try {
      // The file buffer throws when the system refuses to read (a directory).
      file.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      in.setstate(std::ios::badbit);
    }
    if (in.bad()) {
      file.text.clear();
      file.state = State::notRead;
      return file;
    }
    Json::Reader reader;
    if (!reader.parse(file.text, file.value, true)) {
      file.state = State::malformed;
      file.messages = reader.getFormattedErrorMessages();
      file.value = Json::Value();
      return file;
    }
    file.state = State::parsed;
    return file;
  }
};

}  // namespace objweave
