/*
 * Checks how texts, JSON values and JSON written piece by piece end up as files. Each test gives a
 * dumper a directory, dumps under a file name and reads the result back by path. Missing
 * directories are made on the way, and a later dump to the same name replaces the earlier file.
 * Failures must reach the caller as exceptions, and a streamed document that fails halfway must
 * leave the previous file whole.
 */
#include <iterator>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "kernel/utility/CompactJsonWriter.h"
#include "kernel/utility/DataDumper.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

namespace fs = boost::filesystem;

class DataDumper : public testsupport::TempDirTest {};

TEST_F(DataDumper, WritesTextsAndCompactJsonUnderItsDirectory) {
  const aps::DataDumper dumper("out");
  dumper.dump(std::string("line 1\nline 2"), "plain.txt");
  EXPECT_EQ("line 1\nline 2", readFile("out/plain.txt"));

  Json::Value value;
  value["名称"] = "炉子";
  // Written with two decimals, so 0.666... becomes 0.67.
  value["rate"] = 2.0 / 3.0;
  value["list"].append(1);
  dumper.dump(value, "sub/dir/v.json");
  EXPECT_EQ("{\"list\":[1],\"rate\":0.67,\"名称\":\"炉子\"}", readFile("out/sub/dir/v.json"));

  Json::Value other;
  other["x"] = 1;
  dumper.dump(other, "sub/dir/v.json");
  EXPECT_EQ("{\"x\":1}", readFile("out/sub/dir/v.json")) << "a second dump replaces the file";

  dumper.dump(std::string("abs"), tempDir() + "/elsewhere.txt");
  EXPECT_EQ("abs", readFile("elsewhere.txt")) << "an absolute file name replaces the directory";
}

TEST_F(DataDumper, AFileThatCannotBeWrittenIsAnErrorNamingThePath) {
  writeFile("blocker", "a file where a directory is needed");
  const aps::DataDumper blocked("blocker/out");
  // A plain file stands where the directory should go, so making the directory fails. The
  // constructor above does not throw; the error comes with the first dump.
  EXPECT_THROW(blocked.dump(std::string("x"), "a.txt"), fs::filesystem_error);

  // Here the directory exists but the target name is itself a directory, so opening the file
  // fails. Both overloads must report it alike.
  fs::create_directories("out/taken.json");
  const aps::DataDumper dumper("out");
  for (int json = 0; json < 2; ++json) {
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      if (json) {
        dumper.dump(Json::Value(1), "taken.json");
      } else {
        dumper.dump(std::string("x"), "taken.json");
      }
    });
    ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << thrown.type;
    EXPECT_EQ("DataDumper can not open file:out/taken.json: Is a directory", thrown.what);
  }
}

TEST_F(DataDumper, WritesADocumentPieceByPieceOrLeavesNoFile) {
  const aps::DataDumper dumper("out");
  dumper.dump("streamed.json", [](aps::CompactJsonWriter& out) {
    out.beginObject();
    out.key("a");
    out.beginArray();
    for (int i = 0; i < 3; ++i) out.value(Json::Value(i * 0.5));
    out.endArray();
    out.key("b");
    out.value(Json::Value("炉子"));
    out.endObject();
  });
  EXPECT_EQ("{\"a\":[0.0,0.5,1.0],\"b\":\"炉子\"}", readFile("out/streamed.json"));

  const testsupport::Thrown thrown = testsupport::thrownBy([&] {
    dumper.dump("streamed.json", [](aps::CompactJsonWriter& out) {
      out.beginArray();
      // The exception leaves the callback with the array still open and 200000 characters already
      // handed to the writer.
      out.value(Json::Value(std::string(200000, 'x')));
      throw std::runtime_error("record failed");
    });
  });
  EXPECT_EQ("record failed", thrown.what);
  EXPECT_EQ("{\"a\":[0.0,0.5,1.0],\"b\":\"炉子\"}", readFile("out/streamed.json"))
      << "a half-written document neither is left behind nor takes the last whole one";
  EXPECT_EQ(1, std::distance(fs::directory_iterator("out"), fs::directory_iterator())) << "no temporary is left";
}

}  // namespace
