#pragma once

#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>

namespace objweavetest {

using testsupport::decodeInto;
using testsupport::encodeOf;
using testsupport::parseJson;

// The text of the ParseErrorException the action throws, or a marker when it
// throws nothing (any other exception fails the test).
inline std::string parseErrorOf(const std::function<void()>& action) {
  const testsupport::Thrown thrown = testsupport::thrownBy(action);
  if (!thrown.thrown) {
    return "<no error>";
  }
  if (thrown.as<objweave::ParseErrorException>() == nullptr) {
    ADD_FAILURE() << "not a ParseErrorException: " << thrown.type << ": " << thrown.what;
    return "<other exception>";
  }
  return thrown.what;
}

// The message of a JSON library error, so tests never spell the library's texts.
inline std::string libraryMessage(const std::function<void()>& action) {
  const testsupport::Thrown thrown = testsupport::thrownBy(action);
  return thrown.thrown ? thrown.what : "<no error>";
}

}  // namespace objweavetest
