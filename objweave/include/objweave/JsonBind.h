#pragma once

#include "objweave/Binder.h"
#include "objweave/JsonFile.h"
#include "objweave/KeyRecorder.h"

#include <json/value.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace objweave {

// Reads one input file into a new container or record in one call. Every
// failure names the file once (at the head of its key path, or in the reason
// when the file cannot be opened), and the caller gets
// either a completely decoded object or nothing. Its owner prepares the
// decoding binder (foreign tables, class register, lenient flag) first.
//
// Its decoding binder refuses a list element naming a class that no register
// holds (a misspelt spec, a rule of a plug-in that is not loaded), lenient or
// not, under the element's index: dropped, the record would be planned
// without the spec or limit its file gives it. Lenient reading still passes
// over keys that nothing binds.
class JsonBind {
 public:
  JsonBind() { m_decodeBinder.setRefusesUnknownClasses(true); }

  JsonEncodeBinder& getEncodeBinder() { return m_encodeBinder; }
  JsonDecodeBinder& getDecodeBinder() { return m_decodeBinder; }

  // A file that cannot be read names its path in the reason; a malformed
  // one has the path as the one node of its key path. Either way the path
  // appears once in the error's text.
  Json::Value decodeFile(const std::string& path) {
    JsonFile file = JsonFile::read(path);
    refuseUnparsed(file, path);
    return std::move(file.value);
  }

  // Throws for a file that JsonFile could not read or parse, worded as
  // decodeFile(path) words it.
  static void refuseUnparsed(const JsonFile& file, const std::string& path) {
    switch (file.state) {
      case JsonFile::State::parsed:
        break;
      case JsonFile::State::notOpened:
      case JsonFile::State::notRead:
        throw ParseErrorException("Can not open file [" + path + "]");
      case JsonFile::State::notRegular:
        throw ParseErrorException("Can not open file [" + path + "]: " + file.messages);
      case JsonFile::State::malformed:
        std::printf("Failed to parse, %s\n", file.messages.c_str());
        std::fflush(stdout);
        throw ParseErrorException(path, file.messages);
    }
  }

  // Reading errors come as decodeFile(path) words them; decoding errors get
  // the path in front of their key path.
  template <class T>
  T* decodeFile(const std::string& path) {
    const Json::Value root = decodeFile(path);
    const KeyRecorder::Root fileRoot(path.substr(path.find_last_of('/') + 1));
    return bindUnderNode(path, [&] {
      std::unique_ptr<T> result(new T());
      decodeRoot(root, *result);
      return result.release();
    });
  }

  // Reads a file that holds a list of objects each naming its class
  // ({"className": {settings}}) into `created`, through the decoding
  // binder's class register. Errors come as decodeFile(path) words them.
  // The key recorder notes the file as a list of classes, so that a census
  // of the input walks its elements under each class's own root.
  template <class T>
  void decodeClassListFile(const std::string& path, std::vector<boost::shared_ptr<T>>& created) {
    const Json::Value root = decodeFile(path);
    const KeyRecorder::Root fileRoot(path.substr(path.find_last_of('/') + 1));
    if (KeyRecorder::isOn()) KeyRecorder::note({}, KeyRecorder::Kind::dynamic);
    bindUnderNode(path, [&] { m_decodeBinder.bindDynamicTypeWithoutKey(root, created, nullptr); });
  }

 private:
  template <class E>
  void decodeRoot(const Json::Value& root, std::vector<E>& out) {
    m_decodeBinder.decode(root, &out);
    if (KeyRecorder::isOn()) detail::KeyProbe<std::vector<E>>::probe(&m_decodeBinder);
  }

  template <class R>
  void decodeRoot(const Json::Value& root, R& out) {
    JsonDecodeBinder::SetBindMemberFunctionCaller::call(root, &out, &m_decodeBinder);
  }

  JsonEncodeBinder m_encodeBinder;
  JsonDecodeBinder m_decodeBinder;
};

}  // namespace objweave
