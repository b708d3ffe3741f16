#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include "libkestrel/json/JsonHelpers.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"

namespace {

class JsonHelpers : public testsupport::TempDirTest {};

TEST_F(JsonHelpers, Str2JsonAcceptsCommentsAndRejectsBadTextWithTheParserMessages) {
  const Json::Value value = libkestrel::Str2Json("// settings\n{\"a\": 1 /* one */}");
  EXPECT_EQ(1, value["a"].asInt());

  for (const char* bad : {"", "{\"a\": }", "[1, 2"}) {
    testsupport::LogCapture log;
    try {
      libkestrel::Str2Json(bad);
      FAIL() << "accepted: " << bad;
    } catch (const std::runtime_error& e) {
      const std::string messages = e.what();
      EXPECT_NE(std::string::npos, messages.find("Line 1, Column")) << messages;
      EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "Failed to parse, " + messages + "\n"));
    }
  }
}

TEST_F(JsonHelpers, File2JsonErrorsStartWithThePath) {
  writeFile("good.json", "{\"k\": [1, 2]}");
  EXPECT_EQ(2, libkestrel::File2Json("good.json")["k"][1].asInt());

  writeFile("bad.json", "{\"k\": [1, 2}");
  for (const char* path : {"bad.json", "missing.json", "."}) {
    testsupport::LogCapture log;
    try {
      libkestrel::File2Json(boost::filesystem::path(path));
      FAIL() << "accepted: " << path;
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      EXPECT_EQ(0u, text.find(path)) << text;
      EXPECT_GT(text.size(), std::string(path).size()) << "a reason follows the path";
      EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, std::string("Failed to parse, ") + path + ", "));
    }
  }
}

TEST_F(JsonHelpers, Json2StrIsStyledWithOneBlankIndentation) {
  Json::Value value;
  value["n"] = 3;
  EXPECT_EQ("{\n \"n\" : 3\n}\n", libkestrel::Json2Str(value));
}

}  // namespace
