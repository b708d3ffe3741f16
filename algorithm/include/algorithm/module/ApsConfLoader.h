#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/OperationAssignEnum.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
template <class P>
class CompareStrategy;
class ResourceCompareStrategy;
struct OperationCompareParameter;
}  // namespace aps

namespace algorithm {

// "confLoader": sets up how a run plans, from its block of "conf.json" alone.
// Every run installs a fresh scheduling parameter (horizon, strategies and,
// last, the direction, because setting it hands the direction to the
// strategies installed before), a data dumper on the output folder, the
// process-wide duration calculators, the two context flags and the input
// folder as written; a later loader may replace that folder.
//
// Every configuration error is a binding error raised while the chain is
// built, so a bad setup stops a run before any module works on the context.
// The one error it absorbs is a resource-selection rule given as a single
// name instead of a list: planners write it that way, so it is read as a
// one-element list and the list's error is logged.
class ApsConfLoader : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef aps::CompareStrategy<aps::OperationCompareParameter> OperationComparator;

  // The bound settings. A copy shares the comparator objects with the
  // record it was copied from; the strategies a run builds share them too.
  struct Data4Bind {
    Data4Bind();

    // Absent keys keep the values of the constructor, except "inputFolder"
    // ("./input") and "outputFolder" (required). The two rule lists come from
    // the "Operation Compare Strategy" and "Resource Compare Strategy"
    // registers.
    void setBind(objweave::Binder* binder, bool decoding);

    aps::DirectionEnum::Type scheduleDirection = aps::DirectionEnum::Positive;
    aps::OperationAssignEnum::Type operationAssignStrategy = aps::OperationAssignEnum::Last;
    boost::posix_time::ptime beginTime;
    boost::posix_time::ptime endTime;
    std::string outputFolder;
    std::string inputFolder;
    bool dumpDebugDetail = false;
    bool noSwitchIfSameProduct = false;
    std::vector<boost::shared_ptr<OperationComparator>> operatorSortStrategy;
    std::vector<boost::shared_ptr<aps::ResourceCompareStrategy>> resourceSelectionStrategy;
    bool inWorkOrder = false;
  };

  ApsConfLoader();
  explicit ApsConfLoader(const Data4Bind& data);
  ~ApsConfLoader() override;

  const Data4Bind& getData4Bind() const { return data_; }

  void processSpec(aps::ApsContext* context) override;

 private:
  Data4Bind data_;
};

}  // namespace algorithm
