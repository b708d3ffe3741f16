/*
 * Loads the rule file named in the settings into the context's rule manager, then makes sure the
 * built-in usability rules are registered with the process-wide validator manager. The file is
 * looked for in the context's input folder, so the module that sets this folder has to run
 * earlier.
 */
#include "algorithm/module/ApsRuleLoader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "algorithm/registers/RuleModules.h"
#include "algorithm/rule/UsabilityRule4GroupLine.h"
#include "algorithm/rule/UsabilityRule4Line.h"
#include "algorithm/rule/UsabilityRule4ResourceAvailable.h"
#include "algorithm/rule/UsabilityRule4RoutingLimit.h"
#include "algorithm/rule/UsabilityRule4SpecReq.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/manager/ValidatorMgr.h"
#include "libkestrel/xrule/RuleValidator.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

typedef libkestrel::RuleT<aps::UsabilityRuleParameter> UsabilityRule;

// The validator manager holds rules by plain pointer and never frees them,
// so the built-in set lives in a function-local static: built after the
// manager, it is destroyed before it, and nothing asks rules at exit.
struct BuiltInRules {
  UsabilityRule4Line line;
  UsabilityRule4GroupLine groupLine;
  UsabilityRule4RoutingLimit routingLimit;
  UsabilityRule4SpecReq specReq;
  UsabilityRule4ResourceAvailable resourceAvailable;

  // The pointers lead to this object's own members, so they are valid only while it lives and must
  // not come from a copy.
  std::vector<UsabilityRule*> inOrder() { return {&line, &groupLine, &routingLimit, &specReq, &resourceAvailable}; }
};

void installBuiltInRules(aps::ValidatorMgr& validators) {
  static BuiltInRules rules;
  // Rules are compared by address, and the static set keeps the same addresses for the whole
  // process. On a second run all five are found, the missing list stays empty and no rule is
  // registered twice.
  const std::vector<UsabilityRule*> held = validators.getUsabilityValidator().getAllRules();
  std::vector<libkestrel::Rule*> missing;
  for (UsabilityRule* rule : rules.inOrder()) {
    if (std::find(held.begin(), held.end(), rule) == held.end()) missing.push_back(rule);
  }
  validators.addRule(missing);
}

}  // namespace

void ApsRuleLoader::Data4Bind::setBind(objweave::Binder* binder, bool) {
  binder->bind("fileName", fileName, &fileName);
}

ApsRuleLoader::ApsRuleLoader() = default;

ApsRuleLoader::ApsRuleLoader(const Data4Bind& data) : data_(data) {}

ApsRuleLoader::~ApsRuleLoader() = default;

void ApsRuleLoader::processSpec(aps::ApsContext* context) {
  // Checked before anything is loaded, so a context without a manager fails with a clear message
  // and the validator manager is left untouched.
  if (!context->ruleManager) throw std::runtime_error("ruleLoader: the context has no rule manager");
  RuleModules ruleSets;
  const std::string path = (boost::filesystem::path(context->inputFolder) / data_.fileName).string();
  context->ruleManager->loadRule(path, &ruleSets);
  installBuiltInRules(aps::ValidatorMgr::instance());
}

}  // namespace algorithm
