#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include <json/value.h>

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace aps {
class CandidateResource;
}

namespace algorithm {

// May the operation run on this candidate, given how long material takes to
// travel from its routing predecessors' resources and on to its successors'?
// A neighbour already placed is judged by where it sits; one not yet placed
// is satisfied when any of its main candidates is close enough, since the
// solver may still put it there. A neighbour linked by a virtual fulfilment
// moves no material and is never judged. A split piece without neighbours of
// its own is judged by those of the operation it was split from.
//
// The first neighbour that fails ends the check. When the caller keeps a
// reason list, a failing predecessor leaves one record per distance it
// measured; so does an unplaced successor. A placed successor that is too
// far away leaves none. The limit is fixed at construction (99 hours); the
// rule has no settings and is registered nowhere: the pre-processor that
// needs it owns it. It keeps no state, so any thread may ask it.
class UsabilityRule4TransportRoute : public libkestrel::RuleT<aps::UsabilityRuleParameter> {
 public:
  UsabilityRule4TransportRoute();
  ~UsabilityRule4TransportRoute() override;

  // `reason` is not written: records go to the parameter's own list.
  bool validate(const aps::UsabilityRuleParameter& parameter, Json::Value* reason) const override;

  // One record for a distance `measured` from `from`'s resource to `to`'s,
  // naming the resource of `candidate`.
  Json::Value genReason(const aps::CandidateResource* from, const aps::CandidateResource* to,
                        boost::shared_ptr<aps::CandidateResource> candidate,
                        const boost::posix_time::time_duration& measured) const;

  const boost::posix_time::time_duration& getMaxDur() const { return maxDur_; }

 private:
  boost::posix_time::time_duration maxDur_;
};

}  // namespace algorithm
