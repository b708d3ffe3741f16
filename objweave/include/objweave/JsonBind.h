#pragma once

#include "objweave/Binder.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace objweave {

// Reads one input file into a new container or record in one call. Every
// failure names the file at the head of its key path, and the caller gets
// either a completely decoded object or nothing. Its owner prepares the
// decoding binder (foreign tables, class register, lenient flag) first.
class JsonBind {
 public:
  JsonBind() = default;

  JsonEncodeBinder& getEncodeBinder() { return m_encodeBinder; }
  JsonDecodeBinder& getDecodeBinder() { return m_decodeBinder; }

  Json::Value decodeFile(const std::string& path) {
    return bindUnderNode(path, [&] {
      std::ifstream stream(path, std::ios::in | std::ios::binary);
      if (!stream.is_open() || stream.fail() || stream.bad()) {
        throw ParseErrorException("Can not open file [" + path + "]");
      }
      // The whole text is parsed from memory: the reader's error messages
      // refer to the text they were given, which must still exist when the
      // messages are formatted.
      std::ostringstream content;
      content << stream.rdbuf();
      const std::string text = content.str();
      Json::Reader reader;
      Json::Value root;
      if (!reader.parse(text, root, true)) {
        const std::string messages = reader.getFormattedErrorMessages();
        std::printf("Failed to parse, %s\n", messages.c_str());
        std::fflush(stdout);
        throw ParseErrorException(messages);
      }
      return root;
    });
  }

  template <class T>
  T* decodeFile(const std::string& path) {
    return bindUnderNode(path, [&] {
      const Json::Value root = decodeFile(path);
      std::unique_ptr<T> result(new T());
      decodeRoot(root, *result);
      return result.release();
    });
  }

 private:
  template <class E>
  void decodeRoot(const Json::Value& root, std::vector<E>& out) {
    m_decodeBinder.decode(root, &out);
  }

  template <class R>
  void decodeRoot(const Json::Value& root, R& out) {
    JsonDecodeBinder::SetBindMemberFunctionCaller::call(root, &out, &m_decodeBinder);
  }

  JsonEncodeBinder m_encodeBinder;
  JsonDecodeBinder m_decodeBinder;
};

}  // namespace objweave
