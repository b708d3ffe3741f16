/*
 * Reads a set of good, broken and unusual paths with JsonFile and checks the state reported for
 * each, along with the text, messages and value that go with it. Failures come back in the result
 * rather than as exceptions, so a caller looks at parsed() before using the value. The text of a
 * malformed file is kept because its messages give positions in it. Anything but a regular file is
 * turned away with a message naming its kind, except a folder, which is reported as not read.
 */
#include "objweave/JsonFile.h"
#include "testsupport/TempDirTest.h"

#include <sys/stat.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>

using objweave::JsonFile;

namespace {

using JsonFileRead = testsupport::TempDirTest;

TEST_F(JsonFileRead, TellsEachWayAFileCanFail) {
  writeFile("good.json", "// plan\n{\"k\": [1, 2]}\n// end\n/* of plan */ \n");
  writeFile("bad.json", "{\"k\": [1, 2}");
  writeFile("trailing.json", "{\"k\": [1, 2]}\n  ]\n");
  writeFile("second.json", "{\"k\": 1} {\"k\": 2}");
  writeFile("empty.json", "");
  writeFile("deep.json", std::string(10000, '[') + std::string(10000, ']'));
  boost::filesystem::create_directories("folder.json");
  // Neither is waited on nor read without end: only a regular file is read.
  ASSERT_EQ(0, mkfifo("pipe.json", 0600));
  // A link is judged by its target: this one leads to a device that never ends and is refused,
  // while the link to good.json below is parsed.
  boost::filesystem::create_symlink("/dev/zero", "zero.json");
  boost::filesystem::create_symlink("good.json", "link.json");
  // Text and messages vary independently. An empty file was read but has no text, and is malformed
  // with a message; a missing file has neither.
  struct Case {
    const char* path;
    JsonFile::State state;
    bool hasText;
    bool hasMessages;
  } cases[] = {
      {"good.json", JsonFile::State::parsed, true, false},
      {"bad.json", JsonFile::State::malformed, true, true},
      {"trailing.json", JsonFile::State::malformed, true, true},
      {"second.json", JsonFile::State::malformed, true, true},
      {"empty.json", JsonFile::State::malformed, false, true},
      {"deep.json", JsonFile::State::malformed, true, true},
      {"missing.json", JsonFile::State::notOpened, false, false},
      {"folder.json", JsonFile::State::notRead, false, false},
      {"pipe.json", JsonFile::State::notRegular, false, true},
      {"zero.json", JsonFile::State::notRegular, false, true},
      {"link.json", JsonFile::State::parsed, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const JsonFile file = JsonFile::read(c.path);
    EXPECT_EQ(c.state, file.state);
    EXPECT_EQ(c.state == JsonFile::State::parsed, file.parsed());
    EXPECT_EQ(c.hasText, !file.text.empty());
    EXPECT_EQ(c.hasMessages, !file.messages.empty()) << file.messages;
    if (!file.parsed()) {
      EXPECT_TRUE(file.value.isNull()) << "no half-parsed value";
    }
  }

  const JsonFile good = JsonFile::read("good.json");
  // The text is the file exactly as stored, with its comments.
  EXPECT_EQ(good.text, readFile("good.json"));
  EXPECT_EQ(2, good.value["k"][1].asInt());
  // The messages point into the text, which is still there to read them.
  EXPECT_NE(std::string::npos, JsonFile::read("bad.json").messages.find("Line 1, Column 12"));
  // Text after the first value is pointed at as the reader points at errors.
  EXPECT_EQ("* Line 2, Column 3\n  Extra non-whitespace after JSON value.\n", JsonFile::read("trailing.json").messages);
  // The first object takes up columns 1 to 8 and a blank column 9, so the second one starts at
  // column 10.
  EXPECT_NE(std::string::npos, JsonFile::read("second.json").messages.find("Line 1, Column 10"));
  EXPECT_EQ("not a regular file (a named pipe)", JsonFile::read("pipe.json").messages);
  // Reading just the text applies the same check of the file's kind as a full read.
  EXPECT_EQ("not a regular file (a character device)", JsonFile::readText("zero.json").messages);
}

}  // namespace
