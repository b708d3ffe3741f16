#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/PostProcessForSchedule.h"

namespace kernel {

// Several steps run in order with all-or-nothing semantics: the first step
// that refuses is rolled back together with every step before it, and only
// when all accept are they made effective. A step may place further
// operations through the same assign helper and so re-enter this chain;
// `depth` leaves committing, and rolling back, to the outermost run, so an
// inner acceptance is not final before the placement around it is.
class PostProcessorsForSchedule : public aps::PostProcessForSchedule {
 public:
  void setBind(objweave::Binder* binder, bool decoding) override;
  ProcessStatus process(const Parameter& parameter) override;
  void init(aps::ApsContext* context) override;
  void rollback() override;

  std::vector<boost::shared_ptr<aps::PostProcessForSchedule>> strategies;
  std::uint64_t depth = 0;
};

}  // namespace kernel
