#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Runs each test in a fresh temporary working directory, because much of the
// system reads, writes and deletes files ("dump/", "status.txt", "log.txt",
// "./plugins") relative to the current directory. The previous directory is
// restored and the temporary one removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Absolute path of the temporary working directory.
  const std::string& tempDir() const { return dir_; }
  // Writes a text file (creating parent directories) relative to the working directory.
  static void writeFile(const std::string& path, const std::string& content);
  // Reads a whole file; fails the test when it is missing.
  static std::string readFile(const std::string& path);

 private:
  std::string previous_;
  std::string dir_;
};

}  // namespace testsupport
