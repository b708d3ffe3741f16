#pragma once

#include <vector>

#include "algorithm/strategies/postProcessors/StrategyForCIPSplit.h"
#include "kernel/obj/SpecKey.h"

namespace aps {
class CandidateResource;
class Schedule;
}  // namespace aps

namespace algorithm {

// Limits a continuous run on a resource to "continuousDur". The run starts
// with the first piece after a reset or a cleaning; a piece that reaches the
// run's end is cut there (its quantity scaled by the working seconds kept),
// a piece that ends just short of it within "toleranceDur" is stretched to
// it, and the cleaning follows. A piece that would keep nothing of the run
// brings the cleaning forward, in front of it, when the switch-over already
// planned is shorter. A resource idle past the run's end starts a new run.
// A cut that would end the piece before its routing bounds allow, or leave
// a share below the least quantity a result writes, is not made: the piece
// keeps its stretch and the cleaning follows it.
class CIPProcessForDur : public StrategyForCIPSplit::CIPProcessor {
 public:
  CIPProcessForDur(boost::shared_ptr<aps::Schedule> cleanupTemplate, Json::Value changeType,
                   boost::posix_time::time_duration toleranceDur, boost::posix_time::time_duration continuousDur);

  void reset() override;
  int process(const Parameter& parameter, const bool& apply) override;
  bool needResetCip(const Parameter& parameter) override;

  // The candidates of the schedule's operation, one per resource, in
  // resource order.
  static std::vector<boost::shared_ptr<aps::CandidateResource>> getCandidateResources(aps::Schedule* schedule);

 private:
  // Re-times the previous operation's cleanup as this rule's cleaning right
  // after its process; whether it moved. The cleanup of frozen work does not
  // move.
  bool moveCleanupInFront(const Parameter& parameter);
  // Places the cleaning after the piece; the run ends with it.
  int placeCleaning(aps::OperationSchedule& schedule);

  boost::posix_time::time_duration toleranceDur_;
  boost::posix_time::time_duration continuousDur_;
};

// Limits the number of consecutive like operations on a resource to
// "count". Operations are alike while "产品类型", "品牌组", "品牌", "口味" and
// "子口味" of their work orders agree; pieces of one split operation count
// once. The count restarts after a product change, after a counter
// cleaning, and from nothing after a reset.
class CIPProcessForCounter : public StrategyForCIPSplit::CIPProcessor {
 public:
  CIPProcessForCounter(unsigned long count, boost::shared_ptr<aps::Schedule> cleanupTemplate, Json::Value changeType);

  void reset() override;
  int process(const Parameter& parameter, const bool& apply) override;
  bool needResetCip(const Parameter& parameter) override;

 private:
  unsigned long count_;
  std::vector<aps::SpecKey> keys_;
};

}  // namespace algorithm
