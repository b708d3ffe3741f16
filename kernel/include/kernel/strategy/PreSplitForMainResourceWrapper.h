#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/PreSplitForMainResource.h"

namespace aps {

// The kernel's pre-split step: cuts from an unsplit operation a pending piece
// of at most the candidate's batch size ("maxMadeBatch"; all that is left
// when the candidate has none), then lets each further step of `splits`
// reshape it. A piece that is already a split sub-operation is passed on as
// it is, so placing a piece again does not cut it twice. The pieces stay
// pending: only the post-process step that commits one makes it effective.
class PreSplitForMainResourceWrapper : public PreSplitForMainResource {
 public:
  PreSplitForMainResourceWrapper();
  ~PreSplitForMainResourceWrapper() override;

  void setBind(objweave::Binder* binder, bool decoding) override;
  boost::shared_ptr<Operation> split(const Parameter& parameter) override;
  // A new wrapper without further steps.
  PreSplitForMainResource* clone() const override;
  void init(ApsContext* context) override;

  std::vector<boost::shared_ptr<PreSplitForMainResource>> splits;
};

}  // namespace aps
