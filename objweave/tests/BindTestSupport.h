#pragma once

#include "objweave/objweave.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

namespace objweavetest {

inline Json::Value parseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    ADD_FAILURE() << "bad test JSON: " << text << ": " << errors;
  }
  return value;
}

// Decodes one object the way a factory does: setBind, then the unvisited-key check.
template <class T>
void decodeInto(const Json::Value& json, T& object, bool lenient = false,
                objweave::ClassRegisterBase* classRegister = nullptr) {
  objweave::JsonDecodeBinder decoder;
  decoder.setLenient(lenient);
  decoder.setClassRegister(classRegister);
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(json, &object, &decoder);
}

template <class T>
Json::Value encodeOf(T& object) {
  objweave::JsonEncodeBinder encoder;
  Json::Value json;
  objweave::Binder binder(&encoder, &json);
  object.setBind(&binder, false);
  return json;
}

// The text of the ParseErrorException the action throws, or a marker when it
// throws nothing (any other exception fails the test).
inline std::string parseErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const objweave::ParseErrorException& error) {
    return error.what();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "not a ParseErrorException: " << error.what();
    return "<other exception>";
  }
  return "<no error>";
}

// The message of a JSON library error, so tests never spell the library's texts.
inline std::string libraryMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "<no error>";
}

}  // namespace objweavetest
