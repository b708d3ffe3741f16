#pragma once

#include <string>

#include "fakes/StubOperation.h"

namespace fakes {

// A stub operation with the few answers plans and work pieces ask of an
// operation set by the test: status, code, quantity, the units one piece
// takes, whether a minimum-duration rule exists, where its work may begin
// and which break-limit tags it holds.
class PlannedOperation : public StubOperation {
 public:
  explicit PlannedOperation(std::string id = "op") : StubOperation(std::move(id)) {}

  StatusEnum::Type status = StatusEnum::planned;
  std::string code = "C-op";
  double quantity = 1.0;
  int unitBatchSize = 1;
  boost::shared_ptr<utility::MinDurInfo> minDur;
  aps::TheWayToGetTimeBlockEnum::Type way = aps::TheWayToGetTimeBlockEnum::anywhere;
  std::unordered_set<utility::TimeSlot::Tag> breakLimitTags;

  StatusEnum::Type getStatus() const override { return status; }
  const std::string& getCode() const override { return code; }
  double getQuantity() const override { return quantity; }
  int getUnitBatchSize(aps::ScheduleTypeEnum::Type, const aps::Resource*,
                       boost::shared_ptr<aps::OperationSchedule>) const override {
    return unitBatchSize;
  }
  boost::shared_ptr<utility::MinDurInfo> getMinProcessDur() const override { return minDur; }
  aps::TheWayToGetTimeBlockEnum::Type getTheWayToGetTimeBlock() const override { return way; }
  std::unordered_set<utility::TimeSlot::Tag> getBreakLimitTags() const override { return breakLimitTags; }
  void setBreakLimitTags(const std::unordered_set<utility::TimeSlot::Tag>& tags) override { breakLimitTags = tags; }
};

}  // namespace fakes
