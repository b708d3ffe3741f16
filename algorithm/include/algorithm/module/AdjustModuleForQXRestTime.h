#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace aps {
class Operation;
class Resource;
}  // namespace aps

namespace objweave {
class Binder;
}

namespace algorithm {

class AdjustModule;

// One rest change of the change file: the operation whose rest (cleanup
// piece) is to last `dur`, and what changed, kept as it is written.
struct RestInfo {
  Json::Value changeTypes;
  boost::posix_time::time_duration dur{0, 0, 0};
  aps::Operation* operation = nullptr;

  // "operationId" (required, an operation of the context), "dur" (not
  // negative) and "changeTypes"; other keys are ignored.
  void setBind(objweave::Binder* binder, bool decoding);
};

// "adjustmentModuleForQXRestTime": a planner shortens or lengthens the rest
// after chosen operations of a finished plan (a clean-in-place or a
// switch-over, "modifyCipOrSwitch.json" in the input folder). Each change
// takes the operation and everything after it on its main resource off the
// plan, frozen work excepted, places the operation again from its old begin
// with a cleanup piece of exactly the new length, records the change in
// that piece's extra, and places the rest again from the operation's new
// end, around the frozen work that stayed. A change of a frozen operation's
// rest is skipped with an ERROR naming it. Changes apply one
// after another, each on the plan the earlier ones left, and an operation
// changed earlier in the step keeps its new rest and its record when a later
// change places it again (unless a part of the same operation without that
// change is placed with it: parts share one cleanup rule). Placing is the
// adjustment module's. An operation of the change that cannot be placed
// again takes its routing successors off the plan with it, each told
// "PREVIOUS_OR_NEXT_UN_SCHEDULED", so that no work stays placed after work
// that is not.
//
// The new length stands in for both the candidate's cleanup rule and a
// fixed cleanup duration of the operation while the operation is placed,
// and both are given back afterwards, also when placing fails. A change for
// an operation without a plan is skipped; one whose operation has no
// cleanup piece, no main resource or no candidate there is skipped with an
// ERROR naming it before anything is taken off. A bad change file
// (malformed, not a list, an unknown operation) stops the step before any
// change; without a file nothing changes. The backlog is emptied in every
// case.
class AdjustModuleForQXRestTime : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "adjustmentModuleForQXRestTime"; }

  AdjustModuleForQXRestTime();
  ~AdjustModuleForQXRestTime() override;

  // "adjustmentForOperationFileName", default "modifyCipOrSwitch.json".
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // The changes in file order; empty pointer without a file.
  boost::shared_ptr<std::vector<RestInfo>> loadAdjustments(aps::ApsContext* context) const;
  // Applies one change; true also when it is skipped.
  bool adjust(const RestInfo& change, aps::ApsContext* context) const;
  // Places `operation` alone again from `begin` with the change's rest and
  // records the change in its new cleanup piece.
  void adjustRest(const boost::shared_ptr<AdjustModule>& adjuster, aps::ApsContext* context,
                  const boost::posix_time::ptime& begin, const RestInfo* change, aps::Operation* operation,
                  const aps::Resource* resource, const Json::Value& savedCleanupExtra) const;
  // A clean-in-place rest (the saved extra has "cipInfo") gets a new
  // "cipInfo" of the change's types and the new length, beside the other
  // members the piece had before it was placed again; a switch-over rest
  // keeps only the change's types.
  void resetScheduleExtra(const Json::Value& savedCleanupExtra, const aps::Operation* operation,
                          const RestInfo* change) const;

  const std::string& getFileName() const { return adjustmentForOperationFileName; }

 private:
  // The changes applied so far in one step, by operation.
  class Applied;
  bool adjustWith(const RestInfo& change, aps::ApsContext* context, Applied& applied) const;

  std::string adjustmentForOperationFileName;
};

}  // namespace algorithm
