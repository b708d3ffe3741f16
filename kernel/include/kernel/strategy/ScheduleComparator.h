#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/Comparator.h"
#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class OperationSchedule;
class ResourceCompareStrategy;

// The two candidate placements of one operation being compared; the same
// placement twice asks whether it is acceptable at all.
struct ScheduleComparatorParameter {
  const OperationSchedule* first = nullptr;
  const OperationSchedule* second = nullptr;
};

// Ranks the candidate placements of an operation for the assign helper,
// which drops a candidate that vetoes itself and commits the first of the
// order.
class IScheduleComparator : public Comparator<ScheduleComparatorParameter>, public objweave::Object {
 public:
  ~IScheduleComparator() override;
};

// A list of comparators of which the first with a preference, or a veto,
// decides. Its classes come from whatever register the binder holds, so
// each owner decides which comparators may stand in it.
class ScheduleComparator : public IScheduleComparator {
 public:
  int compare(const ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);
  // Appends `more` in order, empty entries included.
  void addStrategys(const std::vector<boost::shared_ptr<IScheduleComparator>>& more);

  std::vector<boost::shared_ptr<IScheduleComparator>> strategys;
};

// Turns a list of resource compare strategies into a schedule comparator:
// their values are summed in order and the first strategy that tips the sum
// decides, so earlier strategies dominate later ones and weights play no
// part. A sum that is not a number prefers nothing.
template <class Strategy, class Interface>
class CompareWithWeight : public Interface {
 public:
  int compare(const ScheduleComparatorParameter& parameter) const override;
  // "strategies", required, from the "Resource Compare Strategy" register.
  void setBind(objweave::Binder* binder, bool decoding);
  // The list under an owner's own key, empty when absent, from the register
  // the binder already holds.
  void setBind(objweave::Binder* binder, bool decoding, const std::string& key);

  std::vector<boost::shared_ptr<Strategy>> strategies;
};

extern template class CompareWithWeight<ResourceCompareStrategy, IScheduleComparator>;

// An owner's key holding {"strategies": [...]}: a weighted comparator over
// the resource compare strategies listed, created from the "Resource Compare
// Strategy" register whatever register the binder holds (the binder's own is
// given back afterwards, also on error), and errors name the path through
// the key. Empty when the key is absent or null, or when the binder encodes.
// Another member of the object is refused unless the decoder is lenient.
boost::shared_ptr<CompareWithWeight<ResourceCompareStrategy, IScheduleComparator>> bindResourceComparator(
    objweave::Binder* binder, const std::string& key);

}  // namespace aps
