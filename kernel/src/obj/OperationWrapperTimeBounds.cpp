// Time window of the run-time operation: narrowing it from the caller's
// bounds and the placed pieces of the direct routing neighbours, and the
// bounds one placed operation puts on a neighbour (gap, earliest successor
// window, latest predecessor window).
//
// Narrowing only ever narrows: a neighbour placed earlier than the bound the
// caller gave (or than the operation's own original bound) does not pull the
// window open again, because modules rely on the window lying inside what
// they asked for.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/assert.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "obj/TickOrder.h"
#include "obj/TransportAfter.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"

namespace aps {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
// The type of a link is read from the later operation of a pair: this operation when looking at
// its predecessors, the neighbour when looking at its successors. SSEE compares begin with begin
// and end with end. SS bounds only the begin, and other types let the successor begin after the
// predecessor's end.
typedef IOperation::ConnTypeEnum Conn;

namespace {

// Seeds of the fold over the children of a fully split operation: any real
// child bound replaces them.
const ptime kNoChildEarliest(boost::gregorian::date(9999, 1, 1), time_duration(1, 1, 1));
// The two seeds sit at opposite extremes because the earliest bound is folded with earlierOf and
// the latest with laterOf.
const ptime kNoChildLatest(boost::gregorian::date(1991, 1, 1), time_duration(1, 1, 1));

using tickorder::earlierOf;
using tickorder::laterOf;
using tickorder::tickLess;
time_duration longerBound(const time_duration& a, const time_duration& b) { return a < b ? b : a; }

// A schedule object alone does not count as a placement. An operation can hold one without
// assigned resources, and updateTimeBound then treats it as unplaced.
bool hasPlacement(const boost::shared_ptr<OperationSchedule>& schedule) {
  return schedule && schedule->hasAssignedResources();
}

// Null means either no candidates or no main resource among them, so callers need only one check.
// The pointer is borrowed from `candidates`.
const CandidateResource* mainOf(const CandidateResources* candidates) {
  return candidates ? candidates->mainResource.get() : nullptr;
}

WorkSchedule& processOf(const OperationSchedule& schedule) {
  WorkSchedule* process = schedule.getSchedule(ScheduleTypeEnum::processSchedule);
  BOOST_ASSERT(process);
  return *process;
}

// The operations whose windows are being narrowed on this thread, outermost
// first. A family whose children lead back to an operation on this path
// would otherwise narrow for ever.
thread_local std::vector<const Operation*> narrowing;

// Keeps `narrowing` equal to the chain of updateTimeBound calls open on this thread, also when one
// of them leaves by an exception. It cannot be copied, since a second destructor would pop an
// entry belonging to an outer call.
class NarrowingScope {
 public:
  explicit NarrowingScope(const Operation* operation) {
    for (const Operation* open : narrowing) {
      // Thrown before the push: the destructor of a half-built scope does not run, so the list
      // must still be as the caller left it.
      if (open == operation) throw std::runtime_error(cycleText(operation));
    }
    narrowing.push_back(operation);
  }
  ~NarrowingScope() { narrowing.pop_back(); }
  NarrowingScope(const NarrowingScope&) = delete;
  NarrowingScope& operator=(const NarrowingScope&) = delete;

 private:
  // Names only the loop itself. With A, B, C open and B entered again, the text ends in "B->C->B";
  // A led there but is not part of it.
  static std::string cycleText(const Operation* operation) {
    std::ostringstream text;
    text << "operation time bound has a cycle: ";
    bool inCycle = false;
    for (const Operation* open : narrowing) {
      if (open == operation) inCycle = true;
      if (inCycle) text << open->getId() << "->";
    }
    text << operation->getId();
    return text.str();
  }
};

// The first input for `productId`, as a table keyed by product that keeps
// the first one would answer. The lists are a handful long: a scan is
// cheaper than building that table for every question.
const InputProduct* firstInputFor(const std::vector<boost::shared_ptr<InputProduct>>& inputs,
                                  const std::string& productId) {
  for (const boost::shared_ptr<InputProduct>& input : inputs) {
    if (input->productId == productId) return input.get();
  }
  return nullptr;
}

bool makesProduct(const std::vector<boost::shared_ptr<OutputProduct>>& outputs, const std::string& productId) {
  for (const boost::shared_ptr<OutputProduct>& output : outputs) {
    if (output->productId == productId) return true;
  }
  return false;
}

// An input without a connection type of its own does not count as SSEE, and neither does a null
// from firstInputFor.
bool isSseeInput(const InputProduct* input) {
  return input != nullptr && input->connType && *input->connType == Conn::SSEE;
}

// Whether `prev` feeds `inputs` through an input linked start-to-start and
// end-to-end.
bool feedsSseeInput(const Operation& prev, const std::vector<boost::shared_ptr<InputProduct>>& inputs) {
  for (const boost::shared_ptr<OutputProduct>& output : prev.getOutputItems()) {
    if (isSseeInput(firstInputFor(inputs, output->productId))) return true;
  }
  return false;
}

// Whether `next` takes one of `outputs` through such an input.
bool takesSseeOutput(const Operation& next, const std::vector<boost::shared_ptr<OutputProduct>>& outputs) {
  // Each input of `next` is looked at here, while feedsSseeInput judges a product by its first
  // input alone. With two inputs for one product, either can make this true.
  for (const boost::shared_ptr<InputProduct>& input : next.getInputItems()) {
    if (makesProduct(outputs, input->productId) && isSseeInput(input.get())) return true;
  }
  return false;
}

}  // namespace

// Sets the window by one of four routes: a placed piece takes the bounds of its process schedule,
// an unplaced piece those of its neighbours' schedules, a root with quantity left those of its
// neighbours' pieces, and a fully split root the span of its children. Throws when the children
// lead back to an operation still being narrowed.
void OperationWrapper::updateTimeBound(const ptime& earliestStart, const ptime& latestEnd) {
  const NarrowingScope scope(this);
  if (seldom_) seldom_->extraEarliestStart.reset();

  if (type_ != ORIGINAL_OPERATION) {
    if (!hasPlacement(schedule_)) {
      updateEarliestStart(earliestStart);
      updateLatestEnd(latestEnd);
      return;
    }
    // Both refreshes come before the process bounds are read below, so that the window is not
    // built on values from before this call.
    schedule_->updateForwardProperties();
    schedule_->updateBackwardProperties();
    const WorkSchedule& process = processOf(*schedule_);
    // The latest of three bounds wins: caller 08:00, original 07:00 and process 09:30 give 09:30.
    // The end takes the earliest of its three in the same way.
    earliest_start_ = laterOf(laterOf(earliestStart, getOriginalEarliestStart()), process.getEarlistBeginTime());
    latest_end_ = earlierOf(earlierOf(latestEnd, getOriginalLatestEnd()), process.getLatestEndTime());
    return;
  }

  // Children go first because the fold at the end reads their windows. They receive the caller's
  // bounds, not the window of this root, which is only set afterwards.
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    BOOST_ASSERT(child);
    child->updateTimeBound(earliestStart, latestEnd);
  }
  // Starts again from the original bounds and not from the current window, so the result of an
  // earlier call does not carry over.
  earliest_start_ = laterOf(getOriginalEarliestStart(), earliestStart);
  latest_end_ = earlierOf(getOriginalLatestEnd(), latestEnd);

  // Comparing with exact zero works because getLeftQuantity returns 0.0 for a sliver once pieces
  // are cut. With quantity 10 and 9.997 split off, the rest of 0.003 counts as nothing and the
  // children decide the window.
  if (getLeftQuantity() != 0) {
    processPre(earliestStart);
    processNext(latestEnd);
    return;
  }
  // The span runs from the earliest child start to the latest child end: windows 08:00-12:00 and
  // 10:00-16:00 give 08:00-16:00. It is then cut to the root's own window, so it can narrow that
  // window but not widen it.
  ptime childrenEarliest = kNoChildEarliest;
  ptime childrenLatest = kNoChildLatest;
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    childrenEarliest = earlierOf(childrenEarliest, child->getEarliestStart());
    childrenLatest = laterOf(childrenLatest, child->getLatestEnd());
  }
  earliest_start_ = laterOf(earliest_start_, childrenEarliest);
  latest_end_ = earlierOf(latest_end_, childrenLatest);
}

void OperationWrapper::updateEarliestStart(const ptime& time) {
  earliest_start_ = laterOf(getOriginalEarliestStart(), time);
  if (!prev4routing_) return;
  // updateTimeBound can get here with a schedule that has no assigned resources. If it begins
  // before `time`, the neighbours are not asked and only the bound set above stands.
  if (schedule_ && tickLess(schedule_->beginTime(), time)) return;

  const Conn::Type conn = schedule_ ? schedule_->getConnType() : getConnType(nullptr);
  // A default-built ptime is not_a_date_time, so the flag makes the first value be taken as it is
  // instead of compared.
  bool any = false;
  ptime fromPrevs;
  for (const Operation* prev : *prev4routing_) {
    BOOST_ASSERT(prev);
    const boost::shared_ptr<OperationSchedule>& placed = prev->getSchedule();
    if (!placed) continue;
    // For predecessors at 08:00-10:00 and 09:00-11:00 the bound is 11:00, or 09:00 under SSEE,
    // where only their begins matter. The latest one wins because all of them must be respected.
    const ptime value = conn == Conn::SSEE ? placed->beginTime() : placed->endTime();
    fromPrevs = any ? laterOf(fromPrevs, value) : value;
    any = true;
  }
  if (any) earliest_start_ = laterOf(earliest_start_, fromPrevs);
}

void OperationWrapper::updateLatestEnd(const ptime& time) {
  latest_end_ = earlierOf(getOriginalLatestEnd(), time);
  if (!next4routing_) return;
  if (schedule_ && tickLess(time, schedule_->endTime())) return;

  bool any = false;
  ptime fromNexts;
  for (const Operation* next : *next4routing_) {
    BOOST_ASSERT(next);
    const boost::shared_ptr<OperationSchedule>& placed = next->getSchedule();
    if (!placed) continue;
    // Mirror of updateEarliestStart, but the type comes from each successor's schedule, so one
    // list can mix ends and begins. The earliest value wins.
    const ptime value = placed->getConnType() == Conn::SSEE ? placed->endTime() : placed->beginTime();
    fromNexts = any ? earlierOf(fromNexts, value) : value;
    any = true;
  }
  if (any) latest_end_ = earlierOf(latest_end_, fromNexts);
}

// Used for a root with quantity left. Its neighbours' placements are read from their split
// children, so a neighbour without placed pieces adds no bound.
void OperationWrapper::processPre(const ptime& time) {
  if (!prev4routing_) return;
  if (schedule_ && tickLess(schedule_->beginTime(), time)) return;

  // One SSEE main candidate is enough for this answer; otherwise it is the operation's general
  // type. The product links are only asked about when this does not already say SSEE.
  Conn::Type link = getMainCandidateResConn(this);
  const bool ownSsee = getConnType(nullptr) == Conn::SSEE;
  bool any = false;
  ptime fromPieces;
  for (const Operation* prev : *prev4routing_) {
    BOOST_ASSERT(prev);
    // The material link depends on the neighbour only: asked at its first
    // placed piece, it holds for the others.
    bool linkAsked = false;
    for (const boost::shared_ptr<Operation>& child : prev->getSplittedOperations()) {
      BOOST_ASSERT(child);
      const boost::shared_ptr<OperationSchedule>& placed = child->getSchedule();
      if (!placed) continue;
      if (link != Conn::SSEE && !linkAsked) {
        linkAsked = true;
        if (feedsSseeInput(*prev, getInputItems())) link = Conn::SSEE;
      }
      const ptime value = ownSsee || link == Conn::SSEE ? placed->beginTime() : placed->endTime();
      fromPieces = any ? laterOf(fromPieces, value) : value;
      any = true;
    }
  }
  if (any) earliest_start_ = laterOf(earliest_start_, fromPieces);
}

// Any one of three sources makes a piece count as SSEE: a main candidate of the successor, the
// piece's own type, or a product passed between the two operations. Pieces at 14:00-16:00 and
// 15:00-17:00 give 14:00, or 16:00 when both are SSEE.
void OperationWrapper::processNext(const ptime& time) {
  if (!next4routing_) return;
  if (schedule_ && tickLess(time, schedule_->endTime())) return;

  bool any = false;
  ptime fromPieces;
  for (const Operation* next : *next4routing_) {
    BOOST_ASSERT(next);
    const bool linkSsee = getMainCandidateResConn(next) == Conn::SSEE;
    // Depends on the neighbour only; asked at its first placed piece.
    enum class Answer { yes, no, notAsked } materialSsee = Answer::notAsked;
    for (const boost::shared_ptr<Operation>& child : next->getSplittedOperations()) {
      BOOST_ASSERT(child);
      const boost::shared_ptr<OperationSchedule>& placed = child->getSchedule();
      if (!placed) continue;
      // Asked anew for each piece, since pieces may differ in type; only the material answer is
      // kept for the whole neighbour.
      bool childSsee = child->getConnType(nullptr) == Conn::SSEE;
      if (!linkSsee) {
        if (materialSsee == Answer::notAsked)
          materialSsee = takesSseeOutput(*next, getOutputItems()) ? Answer::yes : Answer::no;
        if (materialSsee == Answer::yes) childSsee = true;
      }
      const ptime value = linkSsee || childSsee ? placed->endTime() : placed->beginTime();
      fromPieces = any ? earlierOf(fromPieces, value) : value;
      any = true;
    }
  }
  if (any) latest_end_ = earlierOf(latest_end_, fromPieces);
}

// The two resource buffers add up, while minimum times and transport compete with that sum and the
// longest wins. Buffers of 10 and 5 minutes make 15; a minimum of 30 raises it to 30, and
// transport of 20 changes nothing. This operation must have a schedule; `nextCandidates` may be
// null.
time_duration OperationWrapper::getGap(const Operation* next, CandidateResources* nextCandidates,
                                       bool transportOnly) const {
  BOOST_ASSERT(next);
  BOOST_ASSERT(schedule_);
  if (kernel::FulfillmentManager::instance().isVirtual(this, next)) return time_duration(0, 0, 0);

  const CandidateResource* nextMain = mainOf(nextCandidates);
  time_duration gap = schedule_->getBufferAfter();
  if (nextMain) {
    const Resource* resource = nextMain->resource().get();
    BOOST_ASSERT(resource);
    gap += resource->bufferTimeBefore;
  }

  // Only a minimum on the input side replaces the general minimum that `next` asks of its
  // predecessor. One on the output side lengthens the gap but leaves the general one in force.
  bool materialMinimum = false;
  for (const boost::shared_ptr<OutputProduct>& output : getOutputItems()) {
    const InputProduct* input = firstInputFor(next->getInputItems(), output->productId);
    if (!input) continue;
    if (output->minTimeConstraint) gap = longerBound(gap, *output->minTimeConstraint);
    if (input->minTimeConstraint) {
      gap = longerBound(gap, *input->minTimeConstraint);
      materialMinimum = true;
    }
  }
  if (!materialMinimum) gap = longerBound(gap, next->getMinDurWithPrev(nextMain));

  const CandidateResources* ownCandidates = schedule_->getCandidateResources().get();
  const CandidateResource* ownMain = mainOf(ownCandidates);
  // Transport needs both main resources. Without them the gap so far is returned, even when
  // `transportOnly` is set.
  if (!ownMain || !nextMain) return gap;
  const boost::shared_ptr<WorkOrder> order = getWorkOrder();
  BOOST_ASSERT(order && order->product);
  const Resource* from = ownMain->resource().get();
  const Resource* to = nextMain->resource().get();
  BOOST_ASSERT(from && to);
  const time_duration transport = transportAfter(*this, order->product->productId, from->resourceId, to->resourceId);
  return transportOnly ? transport : longerBound(gap, transport);
}

// Returns the earliest begin and earliest end for `next`. With processing at 08:00-12:00 and a gap
// of 30 minutes, SS gives begin 08:30, SSEE adds end 12:30, and other types give begin 12:30. An
// end not bounded by the link stays at the original earliest start of `next`.
std::pair<ptime, ptime> OperationWrapper::getNextEarliest(const Operation* next,
                                                          CandidateResources* nextCandidates) const {
  BOOST_ASSERT(next);
  if (!schedule_) return {next->getEarliestStart(), ptime(boost::posix_time::not_a_date_time)};

  const Conn::Type conn = next->getConnType(mainOf(nextCandidates));
  ptime earliestBegin = next->getOriginalEarliestStart();
  ptime earliestEnd = earliestBegin;
  const time_duration gap = getGap(next, nextCandidates, false);
  const WorkSchedule& process = processOf(*schedule_);
  if (conn == Conn::SS || conn == Conn::SSEE) {
    earliestBegin = laterOf(earliestBegin, process.beginTime() + gap);
    if (conn == Conn::SSEE) earliestEnd = laterOf(earliestEnd, process.endTime() + gap);
  } else {
    earliestBegin = laterOf(earliestBegin, process.endTime() + gap);
  }
  // Cuts the time of day, so 12:30 becomes 00:00 of the same day. Special values have no calendar
  // day to cut to and pass unchanged.
  if (next->getRoundEarliestBegin() && !earliestBegin.is_special()) earliestBegin = ptime(earliestBegin.date());
  return {earliestBegin, earliestEnd};
}

// Returns the latest begin and latest end for `prev`, with the gap subtracted. Processing here at
// 08:00-12:00 and a gap of 30 minutes give begin 07:30 for SS, additionally end 11:30 for SSEE,
// and end 07:30 for other types. The candidates argument is not used.
std::pair<ptime, ptime> OperationWrapper::getPrevLatest(const Operation* prev, CandidateResources*) const {
  BOOST_ASSERT(prev);
  if (!schedule_) return {prev->getLatestEnd(), ptime(boost::posix_time::not_a_date_time)};

  const Conn::Type conn = getConnType(mainOf(schedule_->getCandidateResources().get()));
  ptime latestBegin = prev->getLatestEnd();
  ptime latestEnd = latestBegin;
  // The gap is asked of the earlier operation, with this one as its successor. getGap asserts a
  // schedule on the operation it is called on, so `prev` needs one as well.
  const time_duration gap = prev->getGap(this, schedule_->getCandidateResources().get(), false);
  const WorkSchedule& process = processOf(*schedule_);
  if (conn == Conn::SS || conn == Conn::SSEE) {
    latestBegin = earlierOf(latestBegin, process.beginTime() - gap);
    if (conn == Conn::SSEE) latestEnd = earlierOf(latestEnd, process.endTime() - gap);
  } else {
    latestEnd = earlierOf(latestEnd, process.beginTime() - gap);
  }
  if (getRoundEarliestBegin() && !latestBegin.is_special()) latestBegin = ptime(latestBegin.date());
  return {latestBegin, latestEnd};
}

}  // namespace aps
