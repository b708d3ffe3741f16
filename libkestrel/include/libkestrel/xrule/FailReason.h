#pragma once

#include <string>

namespace Json {
class Value;
}

namespace libkestrel {

// Why a check failed, in a form meant for people and for result files: a
// JSON description, and text that is that JSON indented by tabs so it reads
// apart from the blank-indented statistics dumps.
class FailReason {
 public:
  virtual ~FailReason();

  virtual Json::Value getJsonValueInfo() const = 0;
  virtual std::string toStr() const;

  std::string dumpJsonValueInfo() const;
};

}  // namespace libkestrel
