/*
 * Checks the file helpers on a real directory: fitting paths to length limits, removing and
 * creating, reading and writing UTF-8, and a stream that replaces its target whole or not at all.
 * Relative paths in the tests resolve under tempDir(). Failures are looked at from two sides, as
 * the exception caught by thrownBy and as the error record held by LogCapture. The last test
 * drives the stream through several endings and compares the bytes on disk with the reason the
 * stream gives.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include "libkestrel/utility/AutoCreateDirFileStream.h"
#include "libkestrel/utility/DirCreator.h"
#include "libkestrel/utility/FileUtility.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

namespace fs = boost::filesystem;
using libkestrel::utility::adjustFileName;

class FileUtility : public testsupport::TempDirTest {};

TEST_F(FileUtility, AdjustFileNameMakesAbsoluteAndFitsLimits) {
  std::string path = "out/stat.json";
  adjustFileName(path);
  EXPECT_EQ(tempDir() + "/out/stat.json", path);

  // a 300-byte name loses the end of its stem, the extension stays
  const std::string stem(295, 's');
  // The name is 295 + 5 = 300 bytes long. A name may keep 254, so 254 - 5 = 249 bytes of the stem
  // remain in front of ".json".
  path = "d/" + stem + ".json";
  adjustFileName(path);
  EXPECT_EQ(tempDir() + "/d/" + stem.substr(0, 249) + ".json", path);
  EXPECT_EQ(254u, fs::path(path).filename().string().size());

  // an "extension" longer than a whole name cannot be kept: the name is cut at 254 bytes
  const std::string dotted = "x." + std::string(299, 'e');
  path = "d/" + dotted;
  adjustFileName(path);
  EXPECT_EQ(tempDir() + "/d/" + dotted.substr(0, 254), path);

  // exactly at the limits: only made absolute
  const std::string name254 = std::string(249, 'n') + ".json";
  path = name254;
  adjustFileName(path);
  EXPECT_EQ(tempDir() + "/" + name254, path);

  const std::string base = tempDir() + "/";
  std::string longDirs;
  // Each folder adds 101 bytes, and the loop stops with more than 20 bytes still free. The file
  // name then fills the path to exactly 4095 bytes and, being at most 121 bytes long, stays within
  // the limit for a name, so only the path limit is tested.
  while (base.size() + longDirs.size() + 101 < 4095 - 20) {
    longDirs += std::string(100, 'd') + "/";
  }
  const std::string exact =
      base + longDirs + std::string(4095 - base.size() - longDirs.size() - 5, 'x') + ".json";
  ASSERT_EQ(4095u, exact.size());
  path = exact;
  adjustFileName(path);
  EXPECT_EQ(exact, path);

  // 5000 bytes with a short name: the cut reaches back into the directory part
  std::string deep = base;
  while (deep.size() < 5000 - 9) {
    deep += "e/";
  }
  deep.resize(5000 - 9);
  deep.back() = 'e';
  deep += "/abc.json";
  ASSERT_EQ(5000u, deep.size());
  path = deep;
  adjustFileName(path);
  EXPECT_EQ(4095u, path.size());
  // 5000 - 4095 = 905 bytes have to go. They are taken from just before the extension, "/abc" and
  // 901 bytes of the directory part, which leaves 4090 bytes plus the 5 of ".json".
  EXPECT_EQ(deep.substr(0, 5000 - 5 - 905) + ".json", path);
}

TEST_F(FileUtility, RemoveIfExistRemovesTreesAndAcceptsMissingPaths) {
  testsupport::LogCapture log;
  EXPECT_TRUE(libkestrel::utility::removeIfExist("missing"));
  writeFile("tree/a/b.txt", "x");
  writeFile("file.txt", "x");
  EXPECT_TRUE(libkestrel::utility::removeIfExist("tree"));
  EXPECT_TRUE(libkestrel::utility::removeIfExist("file.txt"));
  EXPECT_FALSE(fs::exists("tree"));
  EXPECT_FALSE(fs::exists("file.txt"));
  EXPECT_TRUE(log.records().empty());
}

TEST_F(FileUtility, DirCreatorMakesTheMissingDirectories) {
  // The flag tells whether the path itself is a folder. With false only the part before the last
  // slash is made, and a bare name such as report.txt has no such part, so nothing is created.
  libkestrel::DirCreator("report.txt", false);
  libkestrel::DirCreator("a/b/c.txt", false);
  libkestrel::DirCreator("x/y", true);
  EXPECT_TRUE(fs::is_directory("a/b"));
  EXPECT_FALSE(fs::exists("a/b/c.txt"));
  EXPECT_TRUE(fs::is_directory("x/y"));
  EXPECT_FALSE(fs::exists("report.txt"));
}

TEST_F(FileUtility, DirectoryThatCannotBeCreatedFailsNamingThePath) {
  writeFile("blocker", "a file where a directory is needed");
  testsupport::LogCapture log;
  const testsupport::Thrown stream =
      testsupport::thrownBy([] { libkestrel::AutoCreateDirFileStream out("blocker/sub/x.json"); });
  ASSERT_NE(nullptr, stream.as<fs::filesystem_error>()) << stream.type;
  EXPECT_NE(std::string::npos, stream.what.find("blocker/sub")) << stream.what;
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "path:blocker/sub/x.json"));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "path_is_floder: 0"));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "exception:"));

  // Empties the capture, so that the log check at the end can only be met by a record of
  // writeFileForUTF8.
  log.clear();
  const testsupport::Thrown write =
      testsupport::thrownBy([] { libkestrel::utility::writeFileForUTF8("blocker/sub/x.txt", std::string("text")); });
  ASSERT_NE(nullptr, write.as<std::runtime_error>()) << write.type;
  const std::string expected =
      "void libkestrel::utility::writeFileForUTF8(const string&, const string&) create dir " + tempDir() +
      "/blocker/subfailed for :";
  EXPECT_EQ(expected, write.what.substr(0, expected.size()));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, expected));
}

TEST_F(FileUtility, AStreamWhoseFileCannotBeOpenedIsLeftFailed) {
  fs::create_directories("adir");
  libkestrel::AutoCreateDirFileStream out("adir");
  EXPECT_TRUE(out.fail());
}

TEST_F(FileUtility, WriteFileForUTF8ThatCannotOpenTheFileFailsNamingIt) {
  fs::create_directories("adir");
  const testsupport::Thrown thrown =
      testsupport::thrownBy([] { libkestrel::utility::writeFileForUTF8("adir", std::string("text")); });
  ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << thrown.type;
  EXPECT_NE(std::string::npos, thrown.what.find("can not open adir")) << thrown.what;
}

TEST_F(FileUtility, Utf8FilesRoundTripDroppingInvalidBytes) {
  // The byte 0xff never occurs in valid UTF-8, so it alone is dropped and the blank after it
  // stays. That blank also ends the hex escape in the literal.
  const std::string text = "计划 plan\n\xff ok";
  libkestrel::utility::writeFileForUTF8("out/u.txt", text);
  EXPECT_EQ("计划 plan\n ok", readFile("out/u.txt"));

  writeFile("bom.txt", "\xEF\xBB\xBF{}");
  EXPECT_EQ("\xEF\xBB\xBF{}", libkestrel::utility::readUTF8File("bom.txt"));

  Json::Value value;
  value["名"] = 1;
  libkestrel::utility::writeFileForUTF8("v.json", value);
  EXPECT_EQ("{\"\\u540d\":1}\n", readFile("v.json")) << "jsoncpp's compact writer escapes non-ASCII";
}

TEST_F(FileUtility, ReadingAMissingOrUnreadableFileFailsNamingIt) {
  testsupport::LogCapture log;
  const testsupport::Thrown thrown = testsupport::thrownBy([] { libkestrel::utility::readUTF8File("nowhere.txt"); });
  ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << thrown.type;
  EXPECT_EQ("std::string libkestrel::utility::readUTF8File(std::string) file:nowhere.txtnot exist!", thrown.what);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "nowhere.txtnot exist!"));

  fs::create_directories("adir");
  EXPECT_THROW(libkestrel::utility::readUTF8File("adir"), std::runtime_error);
}

// Nothing a failed or interrupted write leaves behind may pass for the file:
// the target holds either its old bytes or all the new ones, and no
// temporary stays beside it.
TEST_F(FileUtility, AStreamReplacesItsFileWholeOrLeavesItAsItWas) {
  const std::string big(1 << 20, 'x');
  struct Case {
    const char* name;
    const char* path;
    std::function<void(const std::string&)> write;  // may end the stream any way it likes
    const char* content;  // what "old.txt" (or the path's target) holds afterwards
    const char* reason;   // what the stream told, "" when it succeeded
  };
  // The cases report through this variable. The loop resets it to "unset", so a case that ends
  // early without reporting fails the comparison.
  std::string told;
  const std::vector<Case> cases = {
      {"closed", "old.txt",
       [&](const std::string& path) {
         libkestrel::AutoCreateDirFileStream out(path);
         out << "new";
         out.close();
         told = out.reason();
       },
       "new", ""},
      {"left by an exception", "old.txt",
       [&](const std::string& path) {
         // The exception destroys the stream during unwinding, with no close() before it. That
         // must discard the new bytes, and as the stream is gone afterwards, it cannot be asked
         // for a reason.
         try {
           libkestrel::AutoCreateDirFileStream out(path);
           out << big;
           throw std::runtime_error("record failed");
         } catch (const std::runtime_error&) {
         }
         told = "";
       },
       "old", ""},
      {"file-size limit", "old.txt",
       [&](const std::string& path) {
         // In a child process: the limit stays there. The reason comes back
         // as the child's output file, short enough to fit under the limit.
         const pid_t child = fork();
         if (child == 0) {
           // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
           // signal ignored, the write fails with EFBIG instead, the "File too large" expected
           // below.
           signal(SIGXFSZ, SIG_IGN);
           const struct rlimit limit = {64 * 1024, 64 * 1024};
           setrlimit(RLIMIT_FSIZE, &limit);
           libkestrel::AutoCreateDirFileStream out(path);
           out << big;
           out.close();
           libkestrel::AutoCreateDirFileStream reason("reason.txt");
           reason << (out.fail() ? out.reason() : std::string("no failure"));
           reason.close();
           // _exit skips destructors and exit handlers, so the child neither runs on into the
           // remaining tests nor flushes output buffers inherited from the parent. It also means
           // that both streams must be finished by close(), with the temporary already gone.
           _exit(0);
         }
         int status = 0;
         waitpid(child, &status, 0);
         ASSERT_TRUE(WIFEXITED(status)) << status;
         told = readFile("reason.txt");
       },
       "old", "File too large"},
      {"a file where the folder is", "blocker/old.txt",
       [&](const std::string& path) {
         // The parent exists but is a plain file. The constructor has to leave a failed stream
         // here, not throw as it does for blocker/sub/x.json, where a folder would have to be
         // made.
         libkestrel::AutoCreateDirFileStream out(path);
         told = out.fail() ? out.reason() : "opened";
       },
       "a file where a directory is needed", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("blocker");
    writeFile("old.txt", "old");
    writeFile("blocker", "a file where a directory is needed");
    told = "unset";
    c.write(c.path);
    EXPECT_EQ(c.reason, told);
    // blocker/old.txt cannot exist, so for that case the file standing in the folder's place is
    // read, to show that it was not touched.
    EXPECT_EQ(c.content, readFile(std::string(c.path) == "blocker/old.txt" ? "blocker" : "old.txt"));
    for (fs::directory_iterator entry("."), end; entry != end; ++entry) {
      EXPECT_EQ(std::string::npos, entry->path().filename().string().find(".tmp")) << entry->path();
    }
  }

  // A link is followed: the file it points at is replaced, the link stays.
  writeFile("target.txt", "old");
  fs::create_symlink("target.txt", "link.txt");
  {
    // Without a close(), leaving the scope normally has to complete the file too. Renaming a
    // temporary onto link.txt itself would replace the link, so the write must go to the file
    // behind it.
    libkestrel::AutoCreateDirFileStream out("link.txt");
    out << "new";
  }
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ("new", readFile("target.txt"));
}

}  // namespace
