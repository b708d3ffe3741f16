#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/obj/SpecKey.h"
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class Resource;
class Schedule;
class Spec;

// A limit on a set of schedules that would run on one resource at the same
// time. The kernel never looks inside a rule: the timelines build the record
// below and read the answer, and what "true" means is theirs to say (a batch
// forms only when every rule agrees; two overlapping schedules on a parallel
// resource run together only when no rule objects). Kinds are configurable
// classes of the "Batch Limit Rule" register; the base reads the spec the
// rule looks at ("name" required, "key" optional).
class BatchLimitRule : public objweave::Object {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;
  // Specs filed under their key text: the spec's key immediately followed by
  // its name, so a rule finds "its" spec by building the same text.
  typedef std::map<std::string, std::vector<Spec*>> SpecsByKey;

  // What a rule sees of the set. Only pointers: the specs belong to their
  // orders and candidate records, the schedules to their placements, the
  // block to the caller; a record lives for one rule check.
  struct Parameter {
    // One schedule with its own specs: its work order's, then those of its
    // candidate on the asking resource.
    struct ScheduleSpecs {
      const Schedule* schedule = nullptr;
      SpecsByKey specs;
    };

    Parameter() = default;
    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;

    // Every work-order spec of the set, once per schedule that carries it.
    SpecsByKey specs;
    std::vector<ScheduleSpecs> scheduleSpecs;
    // The block the set would occupy; null when a parallel timeline asks.
    const Block* timeBlock = nullptr;
  };

  ~BatchLimitRule() override;

  virtual bool validate(const Parameter& parameter) const = 0;
  virtual void setBind(objweave::Binder* binder, bool decoding);

  // The spec the rule limits.
  SpecKey specKey;
};

// The key text under which a spec is filed in a rule record.
std::string specKeyText(const SpecKey& spec);

// The record a rule receives for `schedules` (in the caller's order) asked
// by the timeline of `resource`. A schedule whose operation has no work
// order contributes no order specs, and one without a placement or
// combination no candidate specs: the record is then simply poorer, never
// broken.
BatchLimitRule::Parameter makeBatchLimitParameter(const Resource* resource,
                                                  const std::vector<const Schedule*>& schedules,
                                                  const BatchLimitRule::Block* block);

}  // namespace aps
