/*
 * Runs each test inside its own new temporary directory: SetUp saves the old working directory and
 * TearDown returns to it before deleting.
 */
#include "testsupport/TempDirTest.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace testsupport {

void TempDirTest::SetUp() {
  previous_ = fs::current_path().string();
  fs::path dir = fs::temp_directory_path() / fs::unique_path("aps-test-%%%%-%%%%-%%%%");
  fs::create_directories(dir);
  dir_ = fs::canonical(dir).string();
  fs::current_path(dir_);
}

void TempDirTest::TearDown() {
  fs::current_path(previous_);
  boost::system::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing.
  fs::remove_all(dir_, ec);
}

void TempDirTest::writeFile(const std::string& path, const std::string& content) {
  fs::path p(path);
  // A bare name such as "a.txt" has no parent to create.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// An unreadable file records a failure and yields an empty string.
std::string TempDirTest::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testsupport
