/*
 * Pins the behaviour of the helpers that parse JSON text, parse a JSON file and render a value as
 * text. Both parsers throw a std::runtime_error on bad input and log the same reason after "Failed
 * to parse, ". The file version puts the path in front of the reason.
 */
#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include "libkestrel/json/JsonHelpers.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

class JsonHelpers : public testsupport::TempDirTest {};

TEST_F(JsonHelpers, Str2JsonAcceptsCommentsAndRejectsBadTextWithTheParserMessages) {
  const Json::Value value = libkestrel::Str2Json("// settings\n{\"a\": 1 /* one */}");
  EXPECT_EQ(1, value["a"].asInt());

  // Empty text is an error, not a null value. The capture is made anew for each input, so a record
  // of an earlier one cannot satisfy the check.
  for (const char* bad : {"", "{\"a\": }", "[1, 2"}) {
    testsupport::LogCapture log;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { libkestrel::Str2Json(bad); });
    ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << "accepted: " << bad;
    EXPECT_NE(std::string::npos, thrown.what.find("Line 1, Column")) << thrown.what;
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "Failed to parse, " + thrown.what + "\n"));
  }
}

TEST_F(JsonHelpers, File2JsonErrorsStartWithThePath) {
  writeFile("good.json", "{\"k\": [1, 2]}");
  EXPECT_EQ(2, libkestrel::File2Json("good.json")["k"][1].asInt());

  writeFile("bad.json", "{\"k\": [1, 2}");
  // Malformed content, a missing file and a folder must all fail alike; find returning 0 means
  // that the path opens the message.
  for (const char* path : {"bad.json", "missing.json", "."}) {
    testsupport::LogCapture log;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { libkestrel::File2Json(boost::filesystem::path(path)); });
    ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << "accepted: " << path;
    EXPECT_EQ(0u, thrown.what.find(path)) << thrown.what;
    EXPECT_GT(thrown.what.size(), std::string(path).size()) << "a reason follows the path";
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, std::string("Failed to parse, ") + path + ", "));
  }
}

TEST_F(JsonHelpers, Json2StrIsStyledWithOneBlankIndentation) {
  Json::Value value;
  value["n"] = 3;
  EXPECT_EQ("{\n \"n\" : 3\n}\n", libkestrel::Json2Str(value));
}

}  // namespace
