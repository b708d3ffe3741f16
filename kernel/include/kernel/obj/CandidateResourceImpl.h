#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/IOperation.h"
#include "kernel/obj/ResourceTypeEnum.h"
#include "kernel/utility/DeepCopyPtr.h"

namespace objweave {
class Binder;
}

namespace aps {

class Spec;

// One way an operation can run on one resource: its setup, process, cleanup
// and preparation duration rules, batch limit, connection settings, role,
// specs and tags. It is plain data bound from one element of an operation's
// "operationOnResource" list and shared, never copied, by every candidate
// made from it, so a change to it (a role, a replaced rule) reaches all of
// them at once.
//
// Optional settings stay unset when the input omits them: "no connection
// type" or "no batch limit" must not read as the first word or as zero.
// A decoded record has priority -1 when the input gives none; one built in
// code has 0.
class CandidateResourceImpl {
 public:
  // How long an amount of work takes: a fixed part plus a part proportional
  // to the quantity. The proportional part is counted in whole seconds, and
  // its inverse (`calQuantity`) in whole milliseconds, so the two are not
  // exact inverses: calQuantity(calDur(q)) may exceed q.
  class DurationCalInfo {
   public:
    // "dur" is the time "quantity" units take. A zero "quantity" defines no
    // rate, and a negative "dur" or "quantity" no sound one; each is refused
    // while binding, naming the key.
    class Effective {
     public:
      boost::posix_time::time_duration dur{0, 0, 0};
      double quantity = 0;

      // ceil(whole seconds of "dur" * q / "quantity") seconds. A negative or
      // non-numeric count throws boost::numeric::positive_overflow ("bad
      // numeric conversion: positive overflow").
      boost::posix_time::time_duration calDur(double q) const;

      // Both keys are required.
      void setBind(objweave::Binder* binder, bool decoding);
    };

    boost::shared_ptr<boost::posix_time::time_duration> fixedDur;
    // Held in place: nearly every process rule has one, and a separate
    // allocation per candidate cost more than the value itself.
    boost::optional<Effective> taskDurationEffective;
    int unitBatchSize = 1;

    // "unitBatchSizeWithResource": batch sizes for the resources it lists,
    // which win over "unitBatchSize"; empty for most rules.
    const std::map<std::string, int>& getUnitBatchSizeWithResource() const;
    void setUnitBatchSizeWithResource(std::map<std::string, int> sizes);

    // The proportional part (when there is one) plus "fixedDur" (when there
    // is one), in the time library's arithmetic; zero when neither is set.
    boost::posix_time::time_duration calDur(double q) const;
    // The quantity that fits `d` after "fixedDur"; not rounded. A rule
    // without "taskDurationEffective" has no rate: asserting.
    double calQuantity(const boost::posix_time::time_duration& d) const;

    void setBind(objweave::Binder* binder, bool decoding);

   private:
    // Out of line: every candidate holds three rules, and most list no
    // resource, so an empty map by value was a fifth of a candidate.
    DeepCopyPtr<std::map<std::string, int>> unitBatchSizeWithResource_;
  };

  std::string resourceId;
  boost::shared_ptr<std::string> operationOnResourceId;
  boost::shared_ptr<std::string> altToolCode;
  boost::shared_ptr<std::string> matchCode;
  boost::shared_ptr<DurationCalInfo> prepareDur;
  DurationCalInfo processDuration;
  DurationCalInfo cleanupDuration;
  DurationCalInfo setupDuration;
  boost::shared_ptr<double> maxMadeBatch;
  std::vector<Spec*> specs;
  int priority = 0;
  int establishment = 0;
  bool disable = false;
  boost::shared_ptr<IOperation::ConnTypeEnum::Type> connType;
  boost::shared_ptr<std::string> connId;
  boost::shared_ptr<boost::posix_time::time_duration> minTimeConstraint;
  boost::shared_ptr<ResourceTypeEnum::Type> resourceType;

  // "tags"; empty for most candidates.
  const std::set<std::string>& getTags() const;
  void setTags(std::set<std::string> tags);

  void setBind(objweave::Binder* binder, bool decoding);

 private:
  DeepCopyPtr<std::set<std::string>> tags_;
};

}  // namespace aps
