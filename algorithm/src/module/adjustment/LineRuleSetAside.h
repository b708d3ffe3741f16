#pragma once

#include <vector>

#include <boost/noncopyable.hpp>

namespace libkestrel {
class Rule;
}

namespace algorithm {

// Sets the production-line usability rules aside for its lifetime: a
// planner's move may put work on a line the rule would refuse. The rules are
// not owned here (the rule loader keeps them for the process); the same
// objects go back to the validator manager at the end, also when the
// re-planning throws, their class group then coming last.
class LineRuleSetAside : private boost::noncopyable {
 public:
  LineRuleSetAside();
  ~LineRuleSetAside();

 private:
  std::vector<libkestrel::Rule*> rules_;
};

}  // namespace algorithm
