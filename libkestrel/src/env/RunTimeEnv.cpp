/*
 * Keeps one process-wide pair of paths, each read under a shared lock.
 */
#include "libkestrel/env/RunTimeEnv.h"

#include <boost/filesystem.hpp>
#include <boost/thread/locks.hpp>

namespace libkestrel {

// runPath_ is copied from confPath_, so confPath_ must stay declared before it in the class:
// members initialise in declaration order.
RunTimeEnv::RunTimeEnv() : confPath_(boost::filesystem::initial_path().string()), runPath_(confPath_) {}

RunTimeEnv::~RunTimeEnv() {}

RunTimeEnv& RunTimeEnv::instance() {
  static RunTimeEnv env;  // thread-safe first construction, destroyed at exit
  return env;
}

const std::string& RunTimeEnv::confPath() const {
  boost::shared_lock<boost::shared_mutex> lock(mutex_);
  return confPath_;
}

const std::string& RunTimeEnv::runPath() const {
  boost::shared_lock<boost::shared_mutex> lock(mutex_);
  return runPath_;
}

}  // namespace libkestrel
