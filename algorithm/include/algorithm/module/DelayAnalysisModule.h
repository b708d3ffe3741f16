#pragma once

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "delayAnalysisModule": gives every whole operation a time window from two
// what-if plans of the backlog. A backward plan on a clone ("/reverse/"
// under the dump folder) gives each its latest end, a forward plan on
// another clone ("/positive/") its earliest start. The latest end is the
// earliest begin of what the backward plan placed of the operation's
// routing successors, the earliest start the latest end of what the forward
// plan placed of its predecessors (begins and ends swap for start-to-start,
// end-to-end links); both are read from the placed split pieces, since a
// plan places a whole operation through them, and both stay within the
// horizon's edge and the operation's own input bound. An operation without
// placed neighbours, or placed past the horizon's edge, gets that edge.
//
// Every split but frozen work is undone first and after each plan (a plan
// cancellation module without a file name), so the module leaves the
// context with whole, unplaced operations besides frozen pieces, and the
// new windows. Clones share operations,
// resources and the strategy objects of the scheduling parameter: the
// operations' bounds are the context's own, and the shared ordering and
// assignment strategies keep the direction of the last plan, "Positive"
// (the context's own direction value is not touched). Nothing is caught:
// a failing plan leaves what the earlier steps changed. No settings, no
// state between runs, no log lines of its own.
class DelayAnalysisModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  // No settings.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
