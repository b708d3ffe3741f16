/*
 * Checks that the process-wide environment object keeps reporting the directory the process
 * started in after the working directory has moved.
 */
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "libkestrel/env/RunTimeEnv.h"

namespace {

namespace fs = boost::filesystem;

TEST(RunTimeEnv, KeepsTheStartDirectoryAfterTheWorkingDirectoryChanges) {
  libkestrel::RunTimeEnv& env = libkestrel::RunTimeEnv::instance();
  EXPECT_EQ(&env, &libkestrel::RunTimeEnv::instance());
  // Boost fixes initial_path() at its first call, so it must be read before current_path() is
  // changed.
  const std::string start = fs::initial_path().string();
  EXPECT_EQ(start, env.confPath());
  EXPECT_EQ(start, env.runPath());

  const fs::path previous = fs::current_path();
  fs::current_path(fs::temp_directory_path());
  EXPECT_EQ(start, libkestrel::RunTimeEnv::instance().confPath());
  EXPECT_EQ(start, libkestrel::RunTimeEnv::instance().runPath());
  fs::current_path(previous);
}

}  // namespace
