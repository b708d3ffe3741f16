#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/TimeRange.h"

namespace objweave {
class Binder;
}

namespace aps {

// One side of a switch-over record: the cleanup after the earlier schedule
// ("prev") or the setup before the later one ("next"). The side kinds add
// what a switching-time calculator compares the side with (product, tool or
// specification); the base carries the switch-over itself. Times of day and
// extra items stay absent rather than empty when the record has none, so a
// calculator can tell "no restriction" from "restricted to nothing".
//
// Sides live inside their records and are never deleted through the base.
class SwitchBase {
 public:
  // An extra item a switch-over reports to the result (category, kind and
  // rank are the plant's words; the kernel only carries them).
  struct Extra {
    std::string changeCategory;
    boost::shared_ptr<std::string> changeType;
    int priority = 0;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  virtual bool hasWildcard() const;
  virtual std::string getKey() const;

  void setBind(objweave::Binder* binder, bool decoding);

  boost::posix_time::time_duration dur;
  boost::shared_ptr<std::vector<TimeRange>> allowedTimeRanges;
  boost::shared_ptr<std::vector<Extra>> extra;

 protected:
  SwitchBase();
  SwitchBase(const SwitchBase&) = default;
  SwitchBase& operator=(const SwitchBase&) = default;
  ~SwitchBase() = default;
};

// The side of a product record: a product series and id, either of which may
// be a wildcard; records with wildcards are kept apart so exact keys can be
// searched without scanning them.
class Switch4Product : public SwitchBase {
 public:
  bool hasWildcard() const override;
  std::string getKey() const override;
  void setBind(objweave::Binder* binder, bool decoding);

  std::string series;
  std::string productId;
};

// The side of a tool record: the tool resource the schedule uses.
class Switch4Tool : public SwitchBase {
 public:
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<std::string> resourceGroupId;
  std::string resourceId;
};

// The side of a spec record: the spec by key and name and
// the value (or pattern) the schedule must show.
class Switch4Spec : public SwitchBase {
 public:
  std::string getKey() const override;
  void setBind(objweave::Binder* binder, bool decoding);

  std::string key;
  std::string name;
  Json::Value value;
};

}  // namespace aps
