#pragma once

#include <string>

#include <boost/thread/shared_mutex.hpp>

namespace libkestrel {

// Where the process runs: the configuration and run directories, both the
// directory the process started in, so code can resolve files against a fixed
// base whatever the current directory has become since. The single instance
// is a function-local static: the framework is compiled into several shared
// objects, and a namespace-scope instance holder would be constructed and
// destroyed once per shared object on the same interposed symbol.
class RunTimeEnv {
 public:
  RunTimeEnv();
  virtual ~RunTimeEnv();

  static RunTimeEnv& instance();

  const std::string& confPath() const;
  const std::string& runPath() const;

 private:
  std::string confPath_;
  std::string runPath_;
  mutable boost::shared_mutex mutex_;
};

}  // namespace libkestrel
