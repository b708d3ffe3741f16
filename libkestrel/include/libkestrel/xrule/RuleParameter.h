#pragma once

#include <string>

#include <boost/noncopyable.hpp>

namespace libkestrel {

// What a rule is asked about. Parameters are filled once per check and
// passed by reference, never copied; by default one names itself by its
// run-time type so trace logs show which kind of check ran.
class RuleParameter : private boost::noncopyable {
 public:
  virtual ~RuleParameter();

  virtual std::string dumpStr() const;
};

}  // namespace libkestrel
