/*
 * Lets tool resources stand beside a main resource when their match codes agree. A missing main
 * resource or tool, or one without its implementation object, is refused.
 */
#include "algorithm/rule/CollocationRule4MatchCode.h"

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"

namespace algorithm {

CollocationRule4MatchCode::~CollocationRule4MatchCode() = default;

void CollocationRule4MatchCode::setBind(objweave::Binder*, bool) {}

bool CollocationRule4MatchCode::validate(const aps::CollocationRuleParameter& parameter, Json::Value*) const {
  if (!parameter.mainResource || !parameter.mainResource->getImpl()) return false;
  const boost::shared_ptr<std::string>& mainCode = parameter.mainResource->getImpl()->matchCode;
  for (const boost::shared_ptr<aps::CandidateResource>& tool : parameter.toolResources) {
    if (!tool || !tool->getImpl()) return false;
    const boost::shared_ptr<std::string>& toolCode = tool->getImpl()->matchCode;
    // A tool without a code goes with any main resource; a tool with code "A" needs a main
    // resource whose code is also "A", so a main without one fails.
    if (toolCode && (!mainCode || *toolCode != *mainCode)) return false;
  }
  return true;
}

}  // namespace algorithm
