// Placing one merged report of the shop floor, and the candidate and
// predecessor queries of the feedback module.
#include <algorithm>
#include <cfloat>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/Feedback.h"
#include "algorithm/module/FeedbackModule.h"
#include "algorithm/strategies/postProcessors/CleanupPlacement.h"
#include "algorithm/strategy/DefaultAssignStrategy.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "libkestrel/time/TimeFormat.h"
#include "module/feedback/PlacedOn.h"
#include "module/feedback/PlaceReport.h"

namespace algorithm {

namespace {

// The helper and the resource record of the thread that places reports,
// made on its first placement and reused by the later ones.
struct ThreadPlacer {
  aps::OperationAssignHelperWithoutSplit helper;
  aps::AssignedResources assigned;
};

ThreadPlacer& threadPlacer() {
  thread_local std::unique_ptr<ThreadPlacer> placer;
  if (!placer) placer.reset(new ThreadPlacer());
  return *placer;
}

std::string candidateResourceId(const aps::CandidateResource& candidate) {
  if (candidate.resource()) return candidate.resource()->resourceId;
  return candidate.getImpl() ? candidate.getImpl()->resourceId : std::string();
}

// Takes the operation's placement off its resources.
void unplace(aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule> schedule = operation.getSchedule();
  if (!schedule) return;
  if (schedule->getAssignedResources().empty()) {
    operation.setSchedule(boost::shared_ptr<aps::OperationSchedule>());
  } else {
    schedule->setUnAssigned(true);
  }
}

// Whether a report window [begin, end] begins and ends in working time of
// the resource's calendar: `begin` in a working slot or at its start, `end`
// in one or at its end (an instant: in one slot, its ends included). Breaks
// and nights between the two are the calendar's own: the work of the window
// is placed in the working slots between. A slot the calendar marks as not
// working is a gap. An unlimited resource holds every window.
bool calendarHolds(const aps::Resource& resource, const boost::posix_time::ptime& begin,
                   const boost::posix_time::ptime& end) {
  if (resource.isInfinity()) return true;
  bool beginHeld = false;
  bool endHeld = false;
  for (const auto& slot : resource.availableTimes.time_slots_) {
    if (!slot.valid) continue;
    if (begin == end) {
      if (!(begin < slot.begin_time_) && !(slot.end_time_ < begin)) return true;
      continue;
    }
    if (!(begin < slot.begin_time_) && begin < slot.end_time_) beginHeld = true;
    if (slot.begin_time_ < end && !(slot.end_time_ < end)) endHeld = true;
  }
  return beginHeld && endHeld;
}

// A reported placement is a fact: it joins the fixed timeline of every
// resource it stands on, as frozen input work does, so that no later step
// takes it down, moves it or plans its time again.
void pinAsFixed(aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  for (aps::Resource* resource : schedule->getAssignedResources()) {
    kernel::SchedulesContainer* fixed = resource->editFixedSchedules();
    for (aps::WorkSchedule* piece : schedule->getWorkSchedules()) {
      if (!piece || !resource->takes(piece->type())) continue;
      if (fixed) fixed->addSchedule(piece);
      resource->fixedSchedules.push_back(piece->shared_from_this());
    }
  }
}

// Whether another piece of `parent` than the reported one and its
// remainder stands, or stood before the re-planning took it down, on a
// resource other than `resource`. Such a piece is planned again on its own
// resources, so the parent's other candidates must stay usable.
bool siblingElsewhere(const aps::Operation& parent, const aps::Operation& reported, const aps::Operation& remainder,
                      const aps::Resource& resource) {
  for (const boost::shared_ptr<aps::Operation>& piece : parent.getSplittedOperations()) {
    if (!piece || piece.get() == &reported || piece.get() == &remainder) continue;
    const boost::shared_ptr<aps::OperationSchedule>& schedule =
        piece->getSchedule() ? piece->getSchedule() : piece->getOrignalSchedule();
    if (!schedule) continue;
    for (aps::Resource* used : schedule->getAssignedResources()) {
      if (used != &resource) return true;
    }
  }
  return false;
}

// Why the resource's plan would not take `operation` at [begin, end): its
// candidate there (a main resource's), and the work standing in the window.
std::string whyNotPlaced(const aps::Operation& operation, const aps::Resource& resource,
                         const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end, bool asMain) {
  std::ostringstream why;
  bool usable = !asMain;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation.getMainCandidateResources()) {
    usable = usable || candidateResourceId(*candidate) == resource.resourceId;
  }
  if (!usable) {
    bool switchedOff = false;
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation.getAllCandidateResources()) {
      switchedOff = switchedOff || (candidateResourceId(*candidate) == resource.resourceId && candidate->getImpl() &&
                                    candidate->getImpl()->disable);
    }
    why << (switchedOff ? "its candidate on " + resource.resourceId + " is switched off"
                        : resource.resourceId + " is no main candidate of it");
    return why.str();
  }
  std::vector<std::string> standing;
  for (aps::Operation* other : resource.getOperations(boost::posix_time::ptime(boost::posix_time::min_date_time))) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = other ? other->getSchedule() : nullptr;
    if (!schedule || other == &operation) continue;
    for (aps::WorkSchedule* piece : schedule->getWorkSchedules()) {
      if (piece && piece->beginTime() < end && begin < piece->endTime()) {
        standing.push_back(other->getId());
        break;
      }
    }
  }
  if (!standing.empty()) {
    why << "the window is taken on " << resource.resourceId << " by";
    for (const std::string& id : standing) why << " " << id;
    return why.str();
  }
  why << "the placement rules of " << resource.resourceId << " turn the window away";
  return why.str();
}

// The tools the operation's placement stood on beside `resource` as its main
// resource: the one it holds, or the one the re-planning took down. A report
// on that resource stands on them again and on no other tool, so that
// reports of one moment of the shop floor do not take each other's tools and
// a frozen piece that stood on its main resource alone stands so again.
struct FormerTools {
  bool stood = false;  // the placement stood on `resource` as its main resource
  std::set<aps::Resource*> tools;
};

FormerTools formerTools(const aps::Operation& operation, const aps::Resource& resource) {
  FormerTools former;
  const boost::shared_ptr<aps::OperationSchedule>& schedule =
      operation.getSchedule() ? operation.getSchedule() : operation.getOrignalSchedule();
  if (!schedule) return former;
  if (!schedule->getCandidateResources()) {
    // A frozen piece the input fixes on its resources without a combination.
    const std::set<aps::Resource*>& on = schedule->getAssignedResources();
    if (!on.count(const_cast<aps::Resource*>(&resource))) return former;
    former.stood = true;
    for (aps::Resource* used : on) {
      if (used != &resource) former.tools.insert(used);
    }
    return former;
  }
  const boost::shared_ptr<aps::CandidateResource>& main = schedule->mainResource();
  if (!main || main->resource().get() != &resource) return former;
  former.stood = true;
  for (const boost::shared_ptr<aps::CandidateResource>& tool : schedule->toolResources()) {
    if (tool && tool->resource()) former.tools.insert(tool->resource().get());
  }
  return former;
}

// The first resource of the placement's combination whose plan did not take
// it; null when every one did.
aps::Resource* refusingResource(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  if (!schedule || !schedule->getCandidateResources()) return nullptr;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : schedule->getCandidateResources()->getAllResources()) {
    aps::Resource* used = candidate ? candidate->resource().get() : nullptr;
    if (used && !used->isDummy() && !schedule->getAssignedResources().count(used)) return used;
  }
  return nullptr;
}

// The placement was made with another quantity than the operation holds
// now; a resource that counts the units of its work (a sum limit) booked
// that other quantity. Its free capacity is counted again from what stands
// on it, so the reported work holds its own units.
void recountUnits(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  if (!schedule) return;
  for (aps::Resource* resource : schedule->getAssignedResources()) {
    if (resource->isInfinity() || resource->overlapType != aps::Resource::SUM_LIMIT) continue;
    if (const boost::shared_ptr<aps::Solution>& plan = resource->getCurentSolution()) plan->resetTimeBlocks();
  }
}

}  // namespace

boost::shared_ptr<aps::Operation> placeReport(const FeedbackModule& module, aps::ApsContext* context,
                                              const FeedbackWithStrategy& record, const ReportSource* source) {
  // Placing a report is the feedback module's right over frozen work.
  const aps::FrozenWorkPermit placing;
  aps::Operation* operation = record.operation;
  aps::Resource* resource = record.resource;
  // Only a piece is placed; an operation the plan has not cut a piece from
  // keeps its quantity and its work.
  if (operation->getType() == aps::Operation::ORIGINAL_OPERATION) {
    refuse(source, *operation, *resource, "it is no piece of the plan: there is no placement to fix");
  }

  const boost::posix_time::ptime end = *record.processEndTime;
  if (end < *record.processBeginTime) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "反馈数据开始时间在结束时间之后！！请核实数据，工序:"
                        << operation->getId() << " 开始时间:" << libkestrel::time2str(*record.processBeginTime)
                        << " 结束时间:" << libkestrel::time2str(end));
    *record.processBeginTime = end - boost::posix_time::seconds(1);
  }
  const boost::posix_time::ptime begin = *record.processBeginTime;
  // A window that begins or ends outside the resource's working time is
  // refused before anything changes.
  if (!calendarHolds(*resource, begin, end)) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "feedback for operation:" << operation->getId() << " on resource:" << resource->resourceId
                                              << " [" << libkestrel::time2str(begin) << ","
                                              << libkestrel::time2str(end)
                                              << "] lies outside the resource's calendar");
    refuse(source, *operation, *resource,
           "the window [" + libkestrel::time2str(begin) + "," + libkestrel::time2str(end) +
               "] begins or ends outside the working time of " + resource->resourceId);
  }
  const FormerTools former = formerTools(*operation, *resource);
  unplace(*operation);

  ThreadPlacer& placer = threadPlacer();
  placer.helper.init(context->schedulingParameter->sortStrategyForResource,
                     boost::make_shared<DefaultAssignStrategy>(record.strategy));
  placer.assigned.mainResource = resource;
  placer.assigned.toolResources = former.tools;
  placer.assigned.exactTools = former.stood;

  double restored = operation->getQuantity();
  boost::shared_ptr<aps::Operation> remainder;
  if (record.quantity) {
    const double reported = *record.quantity;
    if (module.isFeedbackToCandidateResource(resource, operation) && !record.currentTime) {
      // A rest the result writes as nothing (a report of the piece's units
      // as written, with two decimals) is none: the piece is done and stands
      // in the reported window, as the rest of a split would not be cut.
      const double rest = operation->getQuantity() - reported;
      operation->setQuantity(rest < kLeastWrittenQuantity / 2 ? 0.0 : rest);
    } else {
      restored = reported;
      operation->setQuantity(reported);
      const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
      remainder = parent->split(DBL_MAX);
      if (remainder) {
        // The rest is made after the report: the bound is the placement's
        // own lower bound as well as the operation's window.
        const boost::posix_time::ptime after = record.currentTime ? *record.currentTime : end;
        remainder->setEarliestStart(after);
        remainder->setExtraEarlistStart(boost::make_shared<boost::posix_time::ptime>(after));
        const boost::shared_ptr<aps::IOperation::LastScheduleInfo> last =
            boost::make_shared<aps::IOperation::LastScheduleInfo>();
        last->processStart = begin;
        last->resourceIds.insert(resource->resourceId);
        remainder->setLastScheduledInfo(last);
      }
      operation->setQuantity(0.0);
    }
  }

  aps::IOperationAssignHelper::Parameter request(operation, begin, end, &placer.assigned);
  request.reported = true;
  // The helper answers for the request; the resource's plan may still turn
  // the placement away (a window outside its calendar), which leaves the
  // operation with a schedule on no resource.
  const double placedQuantity = operation->getQuantity();
  const bool assigned = placer.helper.assign(request);
  // A tool whose plan turned the placement away leaves it on the others.
  aps::Resource* refusing = assigned ? refusingResource(*operation) : nullptr;
  const bool placed = assigned && placedOn(*operation, *resource) && !refusing;
  operation->setQuantity(restored);
  if (placed && placedQuantity != restored) recountUnits(*operation);
  if (!placed) {
    unplace(*operation);
    const std::string why = refusing ? whyNotPlaced(*operation, *refusing, begin, end, false)
                                     : whyNotPlaced(*operation, *resource, begin, end, true);
    refuse(source, *operation, *resource,
           "the window [" + libkestrel::time2str(begin) + "," + libkestrel::time2str(end) + "] cannot be held: " + why);
  }
  pinAsFixed(*operation);
  return remainder;
}

std::set<aps::Resource*> toolsOfReport(const aps::Operation& operation, const aps::Resource& resource) {
  const FormerTools former = formerTools(operation, resource);
  if (former.stood) return former.tools;
  std::set<aps::Resource*> tools;
  for (const boost::shared_ptr<aps::CandidateResource>& tool : operation.getToolCandidateResources()) {
    if (tool && tool->resource()) tools.insert(tool->resource().get());
  }
  return tools;
}

void refuse(const ReportSource* source, const aps::Operation& operation, const aps::Resource& resource,
            const std::string& reason) {
  if (!source) throw std::runtime_error("process feedback:" + operation.getId() + " failed!");
  std::ostringstream text;
  text << "feedbackModule: " << source->path << ".[" << source->index << "] operation " << operation.getId()
       << " on resource " << resource.resourceId << ": " << reason;
  throw std::runtime_error(text.str());
}

boost::shared_ptr<aps::Operation> FeedbackModule::assignFeedback(aps::ApsContext* context,
                                                                 const FeedbackWithStrategy& record) const {
  const boost::shared_ptr<aps::Operation> remainder = placeReport(*this, context, record, nullptr);
  aps::Resource* resource = record.resource;
  if (remainder &&
      !siblingElsewhere(*remainder->getParentOperationPtr(), *record.operation, *remainder, *resource)) {
    disableCandidateResource(remainder->getParentOperationPtr().get(), resource);
  }
  return remainder;
}

bool FeedbackModule::isFeedbackToCandidateResource(const aps::Resource* resource,
                                                   const aps::Operation* operation) const {
  if (!resource || !operation) return false;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getMainCandidateResources()) {
    if (candidateResourceId(*candidate) != resource->resourceId || !candidate->getImpl()) continue;
    const boost::posix_time::time_duration duration =
        candidate->getImpl()->processDuration.calDur(operation->getQuantity());
    if (duration.is_special() || duration != boost::posix_time::time_duration(0, 0, 0)) return true;
  }
  return false;
}

void FeedbackModule::disableCandidateResource(const aps::Operation* operation, const aps::Resource* resource) const {
  if (!isFeedbackToCandidateResource(resource, operation)) return;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getMainCandidateResources()) {
    if (candidateResourceId(*candidate) != resource->resourceId && candidate->getImpl()) {
      candidate->getImpl()->disable = true;
    }
  }
}

void FeedbackModule::getPrevOperations(const aps::Operation* operation, std::vector<aps::Operation*>& out) const {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs || prevs->empty()) return;
  const kernel::FulfillmentManager& links = kernel::FulfillmentManager::instance();
  std::vector<aps::Operation*> real;
  for (aps::Operation* prev : *prevs) {
    if (!links.isVirtual(prev, operation)) real.push_back(prev);
  }
  out.insert(out.end(), real.begin(), real.end());
  for (aps::Operation* prev : real) getPrevOperations(prev, out);
}

bool FeedbackModule::prevsIsFinished(const aps::Operation* operation) const {
  if (!operation->getPrev4Routing()) return true;
  std::vector<aps::Operation*> prevs;
  getPrevOperations(operation, prevs);
  for (const aps::Operation* prev : prevs) {
    if (prev->hasTag("中空配片") || prev->hasTag("夹层配片")) continue;
    if (!prev->hasTag("finished")) return false;
  }
  return true;
}

}  // namespace algorithm
