#include "kernel/obj/CandidateResourceImpl.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <utility>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>

#include "kernel/obj/InputDuration.h"
#include "kernel/obj/SpecList.h"
#include "objweave/Binder.h"
#include "objweave/EnumHelper.h"

namespace aps {

using boost::posix_time::time_duration;

namespace {

// The largest second count a duration can hold: its ticks are microseconds
// in a signed 64-bit count, and multiplying past it would wrap.
const std::int64_t kMaxSeconds =
    std::numeric_limits<time_duration::tick_type>::max() / time_duration::ticks_per_second();

}  // namespace

time_duration CandidateResourceImpl::DurationCalInfo::Effective::calDur(double q) const {
  const double wholeSeconds = static_cast<double>(dur.total_seconds());
  const double count = std::ceil(wholeSeconds * q / quantity);
  // 2^63: the first count a signed 64-bit integer cannot hold. The negated
  // test also catches a count that is not a number.
  const double limit = 9223372036854775808.0;
  if (!(count >= 0.0 && count < limit)) {
    throw boost::numeric::positive_overflow();
  }
  const std::int64_t seconds = static_cast<std::int64_t>(count);
  if (seconds > kMaxSeconds) {
    return time_duration(boost::posix_time::pos_infin);
  }
  return boost::posix_time::seconds(seconds);
}

void CandidateResourceImpl::DurationCalInfo::Effective::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("dur", dur, nullptr);
  if (decoding) refuseNegativeDuration("dur", dur);
  binder->bind("quantity", quantity, nullptr);
  // A rate over zero units divides by zero at every placement, and one over
  // less than nothing gives no length (or, with a negative "dur" too, a
  // length that only looks sound); refused here, where the key path says
  // which rule it is.
  if (decoding && quantity == 0) {
    throw objweave::ParseErrorException("quantity", "must not be 0");
  }
  if (decoding && quantity < 0) {
    std::ostringstream text;
    text << "[" << quantity << "] must not be negative";
    throw objweave::ParseErrorException("quantity", text.str());
  }
}

time_duration CandidateResourceImpl::DurationCalInfo::calDur(double q) const {
  if (taskDurationEffective) {
    time_duration d = taskDurationEffective->calDur(q);
    if (fixedDur) d = d + *fixedDur;
    return d;
  }
  return fixedDur ? *fixedDur : time_duration(0, 0, 0);
}

double CandidateResourceImpl::DurationCalInfo::calQuantity(const time_duration& d) const {
  BOOST_ASSERT(taskDurationEffective);
  const time_duration rest = fixedDur ? d - *fixedDur : d;
  return taskDurationEffective->quantity / static_cast<double>(taskDurationEffective->dur.total_milliseconds()) *
         static_cast<double>(rest.total_milliseconds());
}

void CandidateResourceImpl::DurationCalInfo::setBind(objweave::Binder* binder, bool decoding) {
  static const int kOneUnit = 1;
  binder->bind("fixedDur", fixedDur);
  if (decoding) refuseNegativeDuration("fixedDur", fixedDur);
  // The binder reads and writes optional records through shared pointers.
  boost::shared_ptr<Effective> effective;
  if (taskDurationEffective) effective = boost::make_shared<Effective>(*taskDurationEffective);
  binder->bind("taskDurationEffective", effective);
  if (effective) {
    taskDurationEffective = *effective;
  } else {
    taskDurationEffective = boost::none;
  }
  binder->bind("unitBatchSize", unitBatchSize, &kOneUnit);
  unitBatchSizeWithResource_.edit(
      [&](std::map<std::string, int>& sizes) { binder->bind("unitBatchSizeWithResource", sizes, &sizes); });
}

const std::map<std::string, int>& CandidateResourceImpl::DurationCalInfo::getUnitBatchSizeWithResource() const {
  return unitBatchSizeWithResource_.valueOrEmpty();
}

void CandidateResourceImpl::DurationCalInfo::setUnitBatchSizeWithResource(std::map<std::string, int> sizes) {
  unitBatchSizeWithResource_.assignOrClear(std::move(sizes));
}

const std::set<std::string>& CandidateResourceImpl::getTags() const { return tags_.valueOrEmpty(); }

void CandidateResourceImpl::setTags(std::set<std::string> tags) { tags_.assignOrClear(std::move(tags)); }

namespace {

// One shared, never changed, value per word: every candidate states its
// role, and a value of its own for each cost an allocation per candidate.
template <class E>
boost::shared_ptr<typename E::Type> candidateImplSharedWord(typename E::Type value) {
  static const std::vector<boost::shared_ptr<typename E::Type>> values = [] {
    std::vector<boost::shared_ptr<typename E::Type>> all;
    for (int i = 0; i < E::enum_str_info_len; ++i) {
      all.push_back(boost::make_shared<typename E::Type>(static_cast<typename E::Type>(i)));
    }
    return all;
  }();
  const int at = static_cast<int>(value);
  if (at >= 0 && at < static_cast<int>(values.size())) return values[static_cast<std::size_t>(at)];
  return boost::make_shared<typename E::Type>(value);
}

// Reads an optional enumeration by its word; an absent key leaves `value`.
// A decoding that finds the word reads it into a local helper: the optional
// form would make a shared helper only to take its value.
template <class E>
void bindOptionalWord(objweave::Binder* binder, std::string_view key, boost::shared_ptr<typename E::Type>& value) {
  typedef objweave::EnumHelper<E> Word;
  objweave::BinderImpBase* const imp = binder->getBinderImp();
  if (imp && imp->asDecoder() && !binder->decodesNothingAt(key)) {
    Word word;
    binder->bind(key, word, nullptr);
    value = candidateImplSharedWord<E>(word.getValue());
    return;
  }
  boost::shared_ptr<Word> word;
  if (value) word = boost::make_shared<Word>(*value);
  binder->bind(key, word);
  if (word) value = candidateImplSharedWord<E>(word->getValue());
}

}  // namespace

void CandidateResourceImpl::setBind(objweave::Binder* binder, bool decoding) {
  static const int kNoPriority = -1;
  static const int kNoEstablishment = 0;
  binder->bind("setupDuration", setupDuration, &setupDuration);
  binder->bind("cleanupDuration", cleanupDuration, &cleanupDuration);
  binder->bind("processDuration", processDuration, &processDuration);
  binder->bind("prepareDur", prepareDur);
  binder->bind("matchCode", matchCode);
  binder->bind("altToolCode", altToolCode);
  binder->bind("priority", priority, &kNoPriority);
  binder->bind("resourceId", resourceId, &resourceId);
  binder->bind("maxMadeBatch", maxMadeBatch);
  binder->bind("operationOnResourceId", operationOnResourceId);
  binder->bind("establishment", establishment, &kNoEstablishment);
  binder->bind("disable", disable, &disable);
  bindOptionalWord<IOperation::ConnTypeEnum>(binder, "connType", connType);
  tags_.edit([&](std::set<std::string>& tags) { binder->bind("tags", tags, &tags); });
  binder->bind("connId", connId);
  binder->bind("minTimeConstraint", minTimeConstraint);
  if (decoding) refuseNegativeDuration("minTimeConstraint", minTimeConstraint);
  bindOptionalWord<ResourceTypeEnum>(binder, "resourceType", resourceType);
  bindSpecList(binder, "specs", specs);
}

}  // namespace aps
