#pragma once

#include <json/json.h>

#include <string>

namespace testsupport {

// Parses JSON text written in a test; text that does not parse fails the
// current test with the reader's messages and yields a null value.
Json::Value parseJson(const std::string& text);

}  // namespace testsupport
