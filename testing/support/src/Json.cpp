/*
 * Parses JSON text for tests; input that does not parse records a non-fatal gtest failure with the
 * parser's errors and yields a null value.
 */
#include "testsupport/Json.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

Json::Value parseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    ADD_FAILURE() << "test JSON does not parse: " << errors << "\n" << text;
    return Json::Value();
  }
  return value;
}

}  // namespace testsupport
