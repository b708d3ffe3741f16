/*
 * Answers the changeover between two schedules from the product lookup or, when that has nothing,
 * from the spec rows that match both work orders. Matching rows are sorted by type, and the types
 * are then either ranked or added together. Further calculators given at construction can raise
 * either side of that answer, each side on its own. The JSON summaries are written last because
 * they describe the extras of whichever side won.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForAddTools.h"

#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "algorithm/QuexalKeys.h"
#include "calculator/SwitchWinner.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

namespace {

typedef aps::SwitchDur::Result Result;
typedef Result::Switch Switch;
typedef aps::SwitchDurInfoForSpecV2 Row;
typedef std::vector<aps::SwitchBase::Extra> Extras;
typedef boost::shared_ptr<Extras> ExtrasPtr;

const aps::Operation* operationOf(const aps::Schedule* schedule) {
  return schedule ? schedule->getOperation() : nullptr;
}

const aps::WorkOrder* workOrderOf(const aps::Operation* operation) {
  return operation ? operation->getWorkOrder().get() : nullptr;
}

bool sameParent(const aps::Operation& prev, const aps::Operation& next) {
  // Parents are compared by id, so two objects with the same id count as one parent. Two
  // operations without parents do not count as siblings.
  const boost::shared_ptr<aps::Operation> a = prev.getParentOperationPtr();
  const boost::shared_ptr<aps::Operation> b = next.getParentOperationPtr();
  return a && b && a->getId() == b->getId();
}

const aps::Spec* specNamed(const aps::WorkOrder& order, const std::string& name) {
  const auto found = order.specIndex.find(name);
  return found == order.specIndex.end() ? nullptr : found->second;
}

// Every condition must hold; a spec either order lacks fails its condition.
bool rowMatches(const Row& row, const aps::WorkOrder& prev, const aps::WorkOrder& next) {
  // A row without conditions matches every pair of orders.
  for (const Row::Spec& condition : row.specs) {
    const aps::Spec* p = specNamed(prev, condition.name);
    const aps::Spec* n = specNamed(next, condition.name);
    if (!p || !n) return false;
    // The two calls swap the spec values: each passes the value of the order its condition is
    // about first and the other order's value second.
    if (!aps::ISwitchingTimeCalculator::match(Json::Value(condition.prev), p->value, n->value) ||
        !aps::ISwitchingTimeCalculator::match(Json::Value(condition.next), n->value, p->value)) {
      return false;
    }
  }
  return true;
}

// A row's parts as an answer: "PRE" is the previous side, "NEXT" the next
// one, a later part of one kind replaces an earlier; lists stay shared with
// the row.
Result partsOf(const Row& row) {
  Result result;
  // A part with any other "effective" text is ignored, and a side that no part names keeps its
  // default.
  for (const Row::SwitchInfo& info : row.switchInfos) {
    if (info.effective == "PRE") {
      result.first = Switch(info.dur, info.allowedTimeRanges, info.extra);
    } else if (info.effective == "NEXT") {
      result.second = Switch(info.dur, info.allowedTimeRanges, info.extra);
    }
  }
  return result;
}

// One common type is enough: lists with types 1, 2 and 2, 3 share type 2. Items without a type
// cannot link two lists.
bool sharesChangeType(const ExtrasPtr& a, const ExtrasPtr& b) {
  if (!a || !b) return false;
  for (const aps::SwitchBase::Extra& x : *a) {
    if (!x.changeType) continue;
    for (const aps::SwitchBase::Extra& y : *b) {
      if (y.changeType && *y.changeType == *x.changeType) return true;
    }
  }
  return false;
}

// Accessories of one change type are one piece of work, done once at its
// longest. Each side merges on its own: a side that shares a type with a
// collected side raises it, and a side merged nowhere is collected alone, so
// a match on one side never loses the other side's duration.
void mergeAccessories(std::vector<Result>& collected, const Result& r) {
  bool prevMerged = false;
  bool nextMerged = false;
  for (Result& c : collected) {
    if (sharesChangeType(c.first.extra, r.first.extra)) {
      if (c.first.dur < r.first.dur) c.first.dur = r.first.dur;
      prevMerged = true;
    }
    if (sharesChangeType(c.second.extra, r.second.extra)) {
      if (c.second.dur < r.second.dur) c.second.dur = r.second.dur;
      nextMerged = true;
    }
  }
  if (prevMerged && nextMerged) return;
  Result alone = r;
  // A side already merged is blanked before the rest is collected, or sumOf would add its duration
  // a second time.
  if (prevMerged) alone.first = Switch();
  if (nextMerged) alone.second = Switch();
  collected.push_back(alone);
}

// A new list with a's items followed by b's; absent when both are.
ExtrasPtr joined(const ExtrasPtr& a, const ExtrasPtr& b) {
  if (!a && !b) return ExtrasPtr();
  // Copying matters because a and b may still be shared with the table's rows; appending to either
  // in place would change the table for later lookups.
  auto out = boost::make_shared<Extras>();
  if (a) out->insert(out->end(), a->begin(), a->end());
  if (b) out->insert(out->end(), b->begin(), b->end());
  return out;
}

// One side of a part added to a running side: durations by the time
// library's sum, windows intersected, extras appended into a new list.
Switch added(const Switch& running, const Switch& part) {
  return Switch(running.dur + part.dur,
                SwitchingTimeCalculatorForAddTools::genAllowedTimeRanges(running.allowedTimeRanges,
                                                                         part.allowedTimeRanges),
                joined(running.extra, part.extra));
}

Result added(const Result& running, const Result& part) {
  Result out;
  out.first = added(running.first, part.first);
  out.second = added(running.second, part.second);
  return out;
}

Result sumOf(const std::vector<Result>& collected) {
  Result sum;
  if (collected.empty()) return sum;
  // The first entry is taken over as it is instead of being added to an empty result, so nothing
  // here depends on what a default side holds. Joining with an absent list copies the extras.
  sum.first = Switch(collected.front().first.dur, collected.front().first.allowedTimeRanges,
                     joined(collected.front().first.extra, ExtrasPtr()));
  sum.second = Switch(collected.front().second.dur, collected.front().second.allowedTimeRanges,
                      joined(collected.front().second.extra, ExtrasPtr()));
  for (std::size_t i = 1; i < collected.size(); ++i) sum = added(sum, collected[i]);
  return sum;
}

// What a result reports of a side's extra items: only typed items count.
Json::Value summaryOf(const ExtrasPtr& extras) {
  Json::Value summary;
  if (!extras) return summary;
  for (const aps::SwitchBase::Extra& item : *extras) {
    if (!item.changeType) continue;
    summary[Quexal::KEY_CHANGE_TYPE].append(*item.changeType);
    summary[Quexal::KEY_CHANGE_CATEGORY].append(item.changeCategory);
    // The smallest priority number is kept, so 5, 2 and 7 report 2. The isMember test must come
    // first: reading a missing key would create a null that reads as 0, and no positive priority
    // would ever replace it.
    if (!summary.isMember(Quexal::KEY_PRIORITY) || item.priority < summary[Quexal::KEY_PRIORITY].asInt()) {
      summary[Quexal::KEY_PRIORITY] = item.priority;
    }
  }
  return summary;
}

}  // namespace

SwitchingTimeCalculatorForAddTools::SwitchingTimeCalculatorForAddTools(const Calculators& added) : added_(added) {
  // getSwitchTime calls these without a null test, so a null has to be refused here.
  for (std::size_t i = 0; i < added_.size(); ++i) {
    if (!added_[i]) {
      throw std::invalid_argument("SwitchingTimeCalculatorForAddTools: added calculator " + std::to_string(i) +
                                  " is null");
    }
  }
}

SwitchingTimeCalculatorForAddTools::~SwitchingTimeCalculatorForAddTools() = default;

boost::shared_ptr<Result> SwitchingTimeCalculatorForAddTools::getSwitchTime(const Parameter& parameter) const {
  auto result = boost::make_shared<Result>();
  // A product answer shuts out the spec rows altogether, even if they would give a longer
  // changeover.
  boost::shared_ptr<Result> own = getProductSwitch(parameter);
  if (!own) own = getSpecSwitch(parameter);
  if (own) {
    result->first = Switch(own->first.dur, own->first.allowedTimeRanges, own->first.extra);
    result->second = Switch(own->second.dur, own->second.allowedTimeRanges, own->second.extra);
  }
  // A longer side replaces the current one whole, with its windows and extras; on a tie the
  // earlier one stays. With own sides of 20 and 10 minutes and an added answer of 15 and 30, the
  // result is 20 from the own answer and 30 from the added one.
  for (const boost::shared_ptr<aps::ISwitchingTimeCalculator>& calculator : added_) {
    const boost::shared_ptr<Result> answer = calculator->getSwitchTime(parameter);
    if (!answer) continue;
    // Never true against not-a-date-time, on either side.
    if (result->second.dur < answer->second.dur) result->second = answer->second;
    if (result->first.dur < answer->first.dur) result->first = answer->first;
  }
  // Written after the loop, so a summary that came along with an adopted side is overwritten by
  // one built from its extras.
  result->first.json = summaryOf(result->first.extra);
  result->second.json = summaryOf(result->second.extra);
  return result;
}

boost::shared_ptr<Result> SwitchingTimeCalculatorForAddTools::getSpecSwitch(const Parameter& parameter) const {
  const aps::Operation* prevOperation = operationOf(parameter.prev);
  const aps::Operation* nextOperation = operationOf(parameter.next);
  const aps::WorkOrder* prev = workOrderOf(prevOperation);
  const aps::WorkOrder* next = workOrderOf(nextOperation);
  if (!prev || !next || !parameter.switchDur) return boost::shared_ptr<Result>();
  // Operations under one parent get no spec changeover; getSwitchTime then starts from default
  // sides.
  if (sameParent(*prevOperation, *nextOperation)) return boost::shared_ptr<Result>();

  // The winners are plain pointers to rows held by the table, so the table must stay unchanged
  // until the answer is built. Accessories have no winner: all matching ones are merged instead.
  SwitchWinner<Row> special;
  SwitchWinner<Row> disinfection;
  SwitchWinner<Row> tools;
  std::vector<Result> accessories;
  for (const boost::shared_ptr<Row>& row : parameter.switchDur->unionSpecSwitchDurs) {
    if (!row || !rowMatches(*row, *prev, *next)) continue;
    switch (row->type) {
      case aps::SwitchTypeEnum::SPECIAL:
        special.offer(*row);
        break;
      case aps::SwitchTypeEnum::CLEANING_DISINFECTION:
        disinfection.offer(*row);
        break;
      case aps::SwitchTypeEnum::TOOLS:
        tools.offer(*row);
        break;
      case aps::SwitchTypeEnum::CLEANING_ACCESSORIES:
        mergeAccessories(accessories, partsOf(*row));
        break;
    }
  }

  // A special row stands alone, whatever else matched and however long that would take.
  if (special.best()) return boost::make_shared<Result>(partsOf(*special.best()));
  if (disinfection.best()) {
    // Work around a disinfection adds up: accessories of 20 minutes, a disinfection of 60 and
    // tools of 15 on one side make 95. Windows are intersected along the way.
    Result answer = added(sumOf(accessories), partsOf(*disinfection.best()));
    if (tools.best()) answer = added(answer, partsOf(*tools.best()));
    return boost::make_shared<Result>(answer);
  }
  // Without a disinfection row the collected accessories are not used: tools answer by themselves,
  // and accessories alone give null.
  if (tools.best()) return boost::make_shared<Result>(partsOf(*tools.best()));
  return boost::shared_ptr<Result>();
}

boost::shared_ptr<std::vector<aps::TimeRange>> SwitchingTimeCalculatorForAddTools::genAllowedTimeRanges(
    const boost::shared_ptr<std::vector<aps::TimeRange>>& a, const boost::shared_ptr<std::vector<aps::TimeRange>>& b) {
  // An absent list sets no limit, so the other one is returned, shared and not copied. An empty
  // list is different: it is what two lists without overlap give, and it leaves no window at all.
  if (!a) return b;
  if (!b) return a;
  auto out = boost::make_shared<std::vector<aps::TimeRange>>();
  for (const aps::TimeRange& x : *a) {
    for (const aps::TimeRange& y : *b) {
      if (x.begin.is_not_a_date_time() || x.end.is_not_a_date_time() || y.begin.is_not_a_date_time() ||
          y.end.is_not_a_date_time()) {
        continue;
      }
      aps::TimeRange overlap;
      overlap.begin = x.begin < y.begin ? y.begin : x.begin;
      overlap.end = y.end < x.end ? y.end : x.end;
      // Windows of 8 to 12 and 10 to 14 give 10 to 12, while 8 to 10 and 10 to 12 merely touch and
      // give nothing. An equal begin is kept even when the overlap has no length, so 10 to 10
      // against 10 to 12 stays as 10 to 10.
      if (x.begin == y.begin || overlap.begin < overlap.end) out->push_back(overlap);
    }
  }
  return out;
}

}  // namespace algorithm
