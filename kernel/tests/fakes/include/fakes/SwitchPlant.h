#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "fakes/RecordingOperation.h"
#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace fakes {

// A recording operation that makes a product (or none), has its main
// candidates listed (dummy resources are sized from them) and can be a
// piece of a split.
class SwitchingOperation : public RecordingOperation {
 public:
  explicit SwitchingOperation(std::string id = "op") : RecordingOperation(std::move(id)) {}

  void makes(const std::string& productId) {
    workOrder = boost::make_shared<aps::WorkOrder>();
    workOrder->product = boost::make_shared<aps::Product>();
    workOrder->product->productId = productId;
  }

  boost::shared_ptr<aps::WorkOrder> workOrder;
  std::list<boost::shared_ptr<aps::CandidateResource>> mains;

  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return workOrder; }
  const std::list<boost::shared_ptr<aps::CandidateResource>>& getMainCandidateResources() const override {
    return mains;
  }
};

// Answers every pair of neighbours with the same switch-over.
struct FixedSwitchCalculator : aps::ISwitchingTimeCalculator {
  boost::shared_ptr<aps::SwitchDur::Result> answer = boost::make_shared<aps::SwitchDur::Result>();
  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter&) const override { return answer; }
};

// Resources with calendars, the calculators a placement asks, and
// operation schedules built piece by piece. Installs its calculators for
// its lifetime and puts the previous ones back.
class SwitchPlant {
 public:
  typedef boost::shared_ptr<aps::CandidateResource> Candidate;
  typedef boost::posix_time::time_duration time_duration;
  typedef boost::posix_time::ptime ptime;

  SwitchPlant()
      : savedProperty_(aps::CalculatorMgr::instance().propertyCalculator),
        savedSwitching_(aps::CalculatorMgr::instance().switchingTimeCalculator) {
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<aps::PropertyCalculator>();
    aps::CalculatorMgr::instance().switchingTimeCalculator = switching;
  }
  ~SwitchPlant() {
    aps::CalculatorMgr::instance().propertyCalculator = savedProperty_;
    aps::CalculatorMgr::instance().switchingTimeCalculator = savedSwitching_;
  }
  SwitchPlant(const SwitchPlant&) = delete;
  SwitchPlant& operator=(const SwitchPlant&) = delete;

  // A resource taking setup, process and cleanup on `calendar`.
  boost::shared_ptr<aps::Resource> resource(const std::string& id, aps::Resource::Block calendar) {
    auto r = boost::make_shared<aps::Resource>(false);
    r->resourceId = id;
    for (auto t : {aps::ScheduleTypeEnum::setupSchedule, aps::ScheduleTypeEnum::processSchedule,
                   aps::ScheduleTypeEnum::cleanupSchedule})
      r->subTaskTypes.insert(objweave::EnumHelper<aps::ScheduleTypeEnum>(t));
    r->availableTimes = std::move(calendar);
    r->init(true);
    resources[id] = r;
    return r;
  }

  // Switch-overs on `id` now depend on the neighbours, by `logic`.
  void dynamic(const std::string& id, aps::Resource::DurationLogic logic, bool noSwitchIfSameProduct = false) {
    resources.at(id)->dynamicSetupandCleanupDurationLogic = logic;
    resources.at(id)->switchDur = boost::make_shared<aps::SwitchDur>(noSwitchIfSameProduct);
  }

  Candidate candidate(const std::string& id, bool main = true) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = id;
    record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(main ? aps::ResourceTypeEnum::mainResource
                                                                                : aps::ResourceTypeEnum::toolResource);
    return boost::make_shared<aps::CandidateResource>(record, resources.at(id));
  }

  // A placement of `op` on `main` (and `tools`) with the pieces whose
  // duration is given; a setup or cleanup gets `staticDur` as its static
  // duration. The operation lists the candidates as its own.
  boost::shared_ptr<aps::OperationSchedule> schedule(SwitchingOperation& op, const std::string& main,
                                                     boost::optional<time_duration> setup, time_duration process,
                                                     boost::optional<time_duration> cleanup,
                                                     const std::vector<std::string>& tools = {},
                                                     time_duration staticDur = time_duration(0, 0, 0)) {
    Candidate m = candidate(main, true);
    std::vector<Candidate> t;
    for (const auto& id : tools) t.push_back(candidate(id, false));
    op.candidates = {m};
    op.candidates.insert(op.candidates.end(), t.begin(), t.end());
    op.mains = {m};
    auto s = aps::TBQ_SharedNew<aps::OperationSchedule>(op, m, t);
    s->setOperation(&op);
    if (setup) {
      s->setupSchedule(*setup)->setStaticDur(staticDur);
      s->getSchedule(aps::ScheduleTypeEnum::setupSchedule)->setDynamicDur(*setup);
    }
    s->processSchedule(process);
    if (cleanup) {
      s->cleanupSchedule(*cleanup)->setStaticDur(staticDur);
      s->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule)->setDynamicDur(*cleanup);
    }
    return s;
  }

  // Commits a placement whose pieces lie back to back from `begin`.
  void place(const boost::shared_ptr<aps::OperationSchedule>& s, ptime begin) {
    for (aps::WorkSchedule* piece : s->getWorkSchedules()) {
      const time_duration d = piece->getDur();
      piece->setTimeBlock(aps::Schedule::Block(begin, begin + d, 1));
      begin += d;
    }
    s->setAssigned();
  }

  // Everything a plan holds, as text: the pieces on its timeline with their
  // times and durations, then its free time with touching equal slots
  // joined (giving time back may leave a slot in two pieces, which is the
  // same calendar).
  std::string planText(const std::string& id) const {
    const aps::Solution& plan = *resources.at(id)->getCurentSolution();
    std::string out;
    for (const aps::Schedule* piece : plan.getAllSchedules()) {
      out += std::to_string(static_cast<int>(piece->type())) + " " + (piece->getOperation() ? piece->getOperation()->getId() : "-") +
             " " + boost::posix_time::to_simple_string(piece->beginTime()) + " " +
             boost::posix_time::to_simple_string(piece->endTime()) + " " +
             boost::posix_time::to_simple_string(piece->getDur()) + "\n";
    }
    aps::Resource::Block free = plan.getFreeTime();
    aps::Resource::Block::merge(free.time_slots_);
    return out + free.dumpAsString();
  }

  boost::shared_ptr<FixedSwitchCalculator> switching = boost::make_shared<FixedSwitchCalculator>();
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;

 private:
  boost::shared_ptr<aps::PropertyCalculator> savedProperty_;
  boost::shared_ptr<aps::ISwitchingTimeCalculator> savedSwitching_;
};

}  // namespace fakes
