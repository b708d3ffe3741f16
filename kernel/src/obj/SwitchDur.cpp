/*
 * Keeps switch-over records and works out the switching times around a placed operation.
 * addSwitchDur files each record by kind, and isValid tells whether there is anything to work
 * with. getDurInfo finds the schedules before and after the placement and asks the configured
 * calculator about those with the same main resource. For a neighbour on another resource it
 * reports the cleanup or setup that neighbour already has.
 */
#include "kernel/obj/SwitchDur.h"

#include <boost/assert.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "objweave/JsonEncodeBinder.h"
#include "objweave/objweave.h"

namespace aps {

namespace {

Json::Value extrasJson(const boost::shared_ptr<std::vector<SwitchBase::Extra>>& extras) {
  // A null pointer gives JSON null, while an empty list gives an empty array, so the two stay
  // distinguishable.
  if (!extras) return Json::Value();
  Json::Value out(Json::arrayValue);
  // Each item is copied because setBind is not const, while the extras are shared and must stay as
  // they are.
  for (SwitchBase::Extra item : *extras) {
    objweave::JsonEncodeBinder encoder;
    Json::Value one;
    objweave::Binder binder(&encoder, &one);
    item.setBind(&binder, false);
    out.append(one);
  }
  return out;
}

const Resource* switchMainResourceOf(const OperationSchedule& schedule) {
  const OperationSchedule::Candidate& main = schedule.mainResource();
  // Null means that the schedule has no main candidate; it cannot equal the non-null placedOn that
  // getDurInfo compares it with.
  return main ? main->resource().get() : nullptr;
}

// Fills both halves of a side but leaves neighbour and piece alone, which getDurInfo sets
// beforehand.
void copyAnswer(const SwitchDur::Result& answer, SwitchDur::NeighborSchedule::InnerType& side) {
  side.firstDur = answer.first.dur;
  side.firstJson = answer.first.json;
  side.firstRanges = answer.first.allowedTimeRanges;
  side.secondDur = answer.second.dur;
  side.secondJson = answer.second.json;
  side.secondRanges = answer.second.allowedTimeRanges;
}

}  // namespace

SwitchDur::Result::Switch::Switch() : dur(0, 0, 0) {}

// json is built from the parameter rather than from the extra member, so it does not depend on the
// order in which the members are declared.
SwitchDur::Result::Switch::Switch(const boost::posix_time::time_duration& d,
                                  const boost::shared_ptr<std::vector<TimeRange>>& ranges,
                                  const boost::shared_ptr<std::vector<SwitchBase::Extra>>& extras)
    : dur(d), allowedTimeRanges(ranges), extra(extras), json(extrasJson(extras)) {}

SwitchDur::NeighborSchedule::InnerType::InnerType() : firstDur(0, 0, 0), secondDur(0, 0, 0) {}

bool SwitchDur::ProductPtrCompare::operator()(const ProductSwitch& a, const ProductSwitch& b) const {
  // std::less gives unrelated pointers a total order, which a plain < does not promise. The order
  // follows addresses, so it can change from run to run.
  if (a.prev != b.prev) return std::less<const Product*>()(a.prev, b.prev);
  return std::less<const Product*>()(a.next, b.next);
}

bool SwitchDur::ProductPtrCompare::operator()(const boost::shared_ptr<ProductSwitch>& a,
                                              const boost::shared_ptr<ProductSwitch>& b) const {
  return (*this)(*a, *b);
}

bool SwitchDur::SwitchWrapper::operator()(const boost::shared_ptr<ProductRecord>& a,
                                          const boost::shared_ptr<ProductRecord>& b) const {
  // Only the key text counts: records with equal keys are equivalent here even if their other
  // fields differ.
  return a->key < b->key;
}

SwitchDur::SwitchDur(bool noSwitch) : noSwitchIfSameProduct(noSwitch) {}

void SwitchDur::addSwitchDur(const boost::shared_ptr<ProductRecord>& record) {
  BOOST_ASSERT(record);
  // One wildcard on either side sends the record to the wildcard list alone, so a search for a
  // product pair has to consider both lists.
  if (record->prev.hasWildcard() || record->next.hasWildcard()) {
    wildcardProductSwitchDurs.push_back(record);
  } else {
    productSwitchDurs.push_back(record);
  }
}

void SwitchDur::addSwitchDur(const boost::shared_ptr<SpecRecord>& record) {
  BOOST_ASSERT(record);
  specSwitchDurs.push_back(record);
  // Joined without separators as prev key, prev name, next key, next name: K1 and red followed by
  // K1 and blue gives "K1redK1blue". A lookup must build its text in the same order.
  const std::string key = record->prev.key + record->prev.name + record->next.key + record->next.name;
  specSwitchDurIndex.emplace(key, record);
}

bool SwitchDur::isValid() const {
  return !specSwitchDurs.empty() || !unionSpecSwitchDurs.empty() || !productSwitchDurs.empty() ||
         !wildcardProductSwitchDurs.empty() || !toolSwitchDurs.empty() || (productSwitches && !productSwitches->empty());
}

SwitchDur::NeighborSchedule SwitchDur::getDurInfo(const Parameter& p) const {
  NeighborSchedule answer;
  BOOST_ASSERT(p.solution && p.schedule);
  // A resource of infinite capacity gets the untouched answer: zero durations and no neighbours.
  if (p.solution->getResource()->isInfinity()) return answer;

  const auto neighbours = p.solution->getSchedulesContainer()->getNeighbor(p.begin, p.end);
  OperationSchedule* prev = neighbours.first;
  OperationSchedule* next = neighbours.second;
  // Equal pointers mean either no neighbour on both sides, as both are null, or one schedule found
  // on both; the answer stays empty in each case.
  if (prev == next) return answer;

  const Resource* placedOn = switchMainResourceOf(*p.schedule);
  BOOST_ASSERT(placedOn);
  const boost::shared_ptr<ISwitchingTimeCalculator> calculator = CalculatorMgr::instance().switchingTimeCalculator;

  if (prev) {
    NeighborSchedule::InnerType& side = answer.prev;
    side.neighbour = prev->getShared();
    WorkSchedule* cleanup = prev->getSchedule(ScheduleTypeEnum::cleanupSchedule);
    side.piece = cleanup;
    // Only a neighbour with the same main resource goes to the calculator, which is why a missing
    // calculator matters only from here on.
    if (switchMainResourceOf(*prev) == placedOn) {
      BOOST_ASSERT(calculator);
      ISwitchingTimeCalculator::Parameter ask;
      ask.prev = prev;
      ask.next = p.schedule;
      ask.switchDur = this;
      // The switch-over is asked for as of the moment the previous neighbour ends; on the other
      // side the reference is the beginning of the next one.
      ask.time = prev->endTime();
      const boost::shared_ptr<Result> info_ptr = calculator->getSwitchTime(ask);
      BOOST_ASSERT(info_ptr);
      copyAnswer(*info_ptr, side);
    } else if (cleanup) {
      // Nothing is calculated across resources: an existing cleanup fills the first half, and the
      // second keeps its zero duration.
      side.firstDur = cleanup->getDur();
      side.firstJson = cleanup->getExtra();
    }
  }
  if (next) {
    NeighborSchedule::InnerType& side = answer.next;
    side.neighbour = next->getShared();
    WorkSchedule* setup = next->getSchedule(ScheduleTypeEnum::setupSchedule);
    side.piece = setup;
    if (switchMainResourceOf(*next) == placedOn) {
      BOOST_ASSERT(calculator);
      ISwitchingTimeCalculator::Parameter ask;
      // The roles are swapped compared with the block above: the placed schedule now comes first
      // and the neighbour follows it.
      ask.prev = p.schedule;
      ask.next = next;
      ask.switchDur = this;
      ask.time = next->beginTime();
      const boost::shared_ptr<Result> info_ptr = calculator->getSwitchTime(ask);
      BOOST_ASSERT(info_ptr);
      copyAnswer(*info_ptr, side);
    } else if (setup) {
      // A setup belongs to the second half, so here it is the first half that stays at zero.
      side.secondDur = setup->getDur();
      side.secondJson = setup->getExtra();
    }
  }
  return answer;
}

}  // namespace aps
