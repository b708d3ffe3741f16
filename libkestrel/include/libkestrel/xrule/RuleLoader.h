#pragma once

#include <string>
#include <vector>

namespace Json {
class Value;
}
namespace objweave {
class ClassRegister;
}

namespace libkestrel {

class Rule;

// Turns a rule file or JSON value into rule objects made by a caller's class
// register. A rule object lists rules as members named by class, nested
// "rule_list" arrays, and a "rule_level" inherited by what it contains.
// Loading is all or nothing: on any error the rules made so far are deleted
// and the error names the file (when there is one) and the key path, such as
// "rules.json.rule_list.[1].myRule.limit". The returned rules belong to the
// caller.
class RuleLoader {
 public:
  // Throws BackTraceException (missing or malformed file; the text names the
  // file) or objweave::ParseErrorException whose key path starts with the file.
  std::vector<Rule*> loadRules(const char* path, const objweave::ClassRegister* classRegister) const;
  // The root is a rule object, an array of them, or null (no rules).
  std::vector<Rule*> loadRules(Json::Value value, const objweave::ClassRegister* classRegister) const;

  std::vector<Rule*> loadRulesByJsonObj(Json::Value object, const objweave::ClassRegister* classRegister,
                                        int level) const;
  std::vector<Rule*> loadRulesByJsonArrary(Json::Value array, const objweave::ClassRegister* classRegister,
                                           int level) const;
  Rule* loadOneRuleByJsonObj(std::string name, Json::Value settings,
                             const objweave::ClassRegister* classRegister, int level) const;
};

}  // namespace libkestrel
