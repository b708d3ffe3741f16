#pragma once

#include <list>
#include <string>

#include <boost/shared_ptr.hpp>

namespace objweave {
class ClassRegister;
}

namespace aps {

class ApsContext;
class ApsObject;

// The rule sets of one planning run, read from the run's rule file and
// prepared for the context whenever a solver starts. Each context owns one
// (its clones share it). A missing file is a warning, not an error: planning
// goes on with the rules already loaded. Every other failure of a file leaves
// as objweave::ParseErrorException whose key path starts with the file, and
// nothing of that file is kept. Loading only appends; rules are shared with
// whoever else holds them. Runs on the pipeline thread only.
class RuleManager {
 public:
  RuleManager();
  ~RuleManager();

  // Appends the rules of `path`, created by name from `classRegister`;
  // decoding is strict, so a setting no rule binds is an error. Objects that
  // are not context-prepared rules are dropped.
  void loadRule(const std::string& path, objweave::ClassRegister* classRegister);
  // Prepares every rule for `context`, in load order.
  void init(ApsContext* context);

  const std::list<boost::shared_ptr<ApsObject>>& getRules() const { return rules; }

 private:
  std::list<boost::shared_ptr<ApsObject>> rules;
};

}  // namespace aps
