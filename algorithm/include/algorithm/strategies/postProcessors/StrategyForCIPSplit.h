#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/strategy/PostProcessForSchedule.h"

namespace aps {
class OperationSchedule;
class Schedule;
}  // namespace aps

namespace algorithm {

// Inserts clean-in-place (cleaning and disinfection) work after a placed
// piece when its resource's rules say a cleaning is due: after a continuous
// run of a given length, or after a given number of like operations. The
// rules come per resource from "resourceCIPs.json" in the input folder and
// are used in ascending "priority"; a cleaning serves its own rule and every
// rule of equal or higher priority, which is why a placed cleaning resets
// those (`resetCIP`). A rule applies to an operation whose work order has
// every one of the rule's specs, and a run of a rule is broken by an
// operation it does not apply to. Rules with neither "continuousDur" nor
// "count" decide nothing and are skipped.
//
// The processors keep run state (run start, count) across placements. So
// that a refused placement counts for nothing, the state of the resource's
// rules is saved before each placement and put back when the placement is
// refused, by this step or a later one; a placement whose cleaning moved
// in front of it (answer 2, placed again) keeps the state it reached.
// `init` replays the cleanings of the existing plans so that the run state
// starts where the plans leave it; the replay changes no plan (a run a
// cleaning would end only ends in the state).
//
// A missing file logs an ERROR and accepts every placement; an unreadable
// or malformed one raises objweave::ParseErrorException naming the path.
// One assign helper on one thread; nothing is locked.
class StrategyForCIPSplit : public aps::PostProcessForSchedule {
 public:
  // Keeps one rule's run on a resource and places its cleaning.
  class CIPProcessor {
   public:
    struct Parameter {
      aps::Operation& operation;
      // The piece just placed.
      aps::Operation& splitted;
    };
    // Run state a refused placement must not change.
    struct RunState {
      boost::optional<boost::posix_time::ptime> runStart;
      unsigned long counter = 0;
    };

    // The template's static duration is the rule's "changeDur".
    CIPProcessor(boost::shared_ptr<aps::Schedule> cleanupTemplate, Json::Value changeType);
    virtual ~CIPProcessor();

    virtual void reset() = 0;
    // 0 cleaning placed (or due, when not applying), 1 no time for it, 2 not
    // due, 3 the cleaning moved in front of the piece: place it again.
    virtual int process(const Parameter& parameter, const bool& apply) = 0;
    virtual bool needResetCip(const Parameter& parameter) = 0;

    // Places a copy of the template as `target`'s cleanup right after its
    // last piece that is no cleanup, never shorter than the cleanup it
    // replaces; true when it found no time (nothing changed).
    bool setCIP(aps::OperationSchedule* target) const;

    const Json::Value& getDescriptor() const { return descriptor_; }
    const boost::shared_ptr<aps::Schedule>& getTemplate() const { return template_; }
    const RunState& getState() const { return state_; }
    void setState(const RunState& state) { state_ = state; }

   protected:
    boost::shared_ptr<aps::Schedule> template_;
    Json::Value descriptor_;
    RunState state_;
  };

  // One rule of the file.
  struct CIP {
    struct Spec {
      std::string name;
      std::string value;
      void setBind(objweave::Binder* binder, bool decoding);
    };

    Json::Value changeType;
    int priority = 0;
    std::vector<Spec> specs;
    boost::shared_ptr<unsigned long> count;
    boost::shared_ptr<boost::posix_time::time_duration> continuousDur;
    boost::posix_time::time_duration toleranceDur{0, 0, 0};
    boost::posix_time::time_duration changeDur{0, 0, 0};
    // Shared by copies; none for a rule without "continuousDur" and "count".
    boost::shared_ptr<CIPProcessor> processor;

    // Builds the processor once the keys are read.
    void setBind(objweave::Binder* binder, bool decoding);
  };

  struct ResourceCIP {
    std::string resourceId;
    std::vector<CIP> continuousInfo;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  typedef std::vector<CIP> CIPs;

  StrategyForCIPSplit();
  ~StrategyForCIPSplit() override;

  // "fileName", default "resourceCIPs.json", relative to the input folder.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // A plain step carrying a copy of the rollback record and no rules.
  PostProcessForSchedule* clone() const override;
  // 0 accept, 1 refuse (no time for a cleaning), 2 retry (the cleaning moved
  // in front of the piece).
  kernel::ProcessStatus process(const Parameter& parameter) override;
  // Reads the rules and replays the existing plans.
  void init(aps::ApsContext* context) override;
  // Puts back the run state saved before a placement that a later step refused.
  void rollback() override;
  void makeEffective() override;

  // Resets every rule from the first of at least `priority` on, except
  // `keep`; priority 0 resets nothing.
  static void resetCIP(const CIPs& rules, int priority, const CIPProcessor* keep);
  int processMaximizeProduction(const Parameter& parameter);
  int processConinuous(const Parameter& parameter, bool apply);
  void initCIPProcessors(aps::ApsContext* context);

  const std::unordered_map<std::string, CIPs>& getRules() const { return rules_; }

 private:
  const CIPs* rulesOf(const Parameter& parameter) const;
  // A switch-over cleaning that carries a "priority" counts as a cleaning of
  // that level.
  void resetBySwitchCleanup(const Parameter& parameter, const aps::Schedule* cleanup);

  std::string fileName_;
  std::unordered_map<std::string, CIPs> rules_;
  // Run state of the rules of one resource before the oldest placement not
  // yet made effective; empty when none is pending.
  const CIPs* pendingRules_ = nullptr;
  std::vector<CIPProcessor::RunState> pendingStates_;
};

}  // namespace algorithm
