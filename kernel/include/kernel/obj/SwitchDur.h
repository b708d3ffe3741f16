#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/SwitchBase.h"
#include "kernel/obj/SwitchDurInfo.h"

namespace aps {

class OperationSchedule;
class Product;
class Schedule;
class Solution;

// The switch-over tables of one resource, and the question a placement asks
// of them: what switch-over lies between the placement and the schedules
// right before and right after it. Which record fits a pair is the
// switching-time calculators' business; this holder files the records so
// that they can search fast (exact product records by key, wildcard ones
// apart, spec records by pair key) and asks the installed calculator only
// when the neighbour stands on the same main resource. A neighbour on another
// main resource keeps the switch pieces it was placed with.
//
// Records are shared, never copied: every resource of a group gets its own
// holder over the same records. Holders are filled on the loading thread and
// then only read, so placements on several threads may ask at once.
class SwitchDur {
 public:
  // A switching-time calculator's answer for one pair of neighbours.
  struct Result {
    // One side's switch-over: its duration, when it may take place and what
    // it reports (json is the extra items as written to results, null when
    // there are none).
    struct Switch {
      Switch();
      Switch(const boost::posix_time::time_duration& dur,
             const boost::shared_ptr<std::vector<TimeRange>>& ranges,
             const boost::shared_ptr<std::vector<SwitchBase::Extra>>& extras);

      boost::posix_time::time_duration dur;
      boost::shared_ptr<std::vector<TimeRange>> allowedTimeRanges;
      boost::shared_ptr<std::vector<SwitchBase::Extra>> extra;
      Json::Value json;
    };

    // After the earlier schedule (its cleanup side).
    Switch first;
    // Before the later schedule (its setup side).
    Switch second;
  };

  // What a placement asks about: the plan
  // of the resource, the placement, and the window it would take.
  struct Parameter {
    const Solution* solution = nullptr;
    OperationSchedule* schedule = nullptr;
    boost::posix_time::ptime end;
    boost::posix_time::ptime begin;
  };

  // The switch-over towards the neighbours of a placement.
  struct NeighborSchedule {
    struct InnerType {
      InnerType();
      // The neighbour's cleanup piece (previous side) or setup piece (next
      // side); null when it has none.
      Schedule* piece = nullptr;
      boost::shared_ptr<OperationSchedule> neighbour;
      boost::posix_time::time_duration firstDur;
      boost::posix_time::time_duration secondDur;
      Json::Value firstJson;
      Json::Value secondJson;
      boost::shared_ptr<std::vector<TimeRange>> firstRanges;
      boost::shared_ptr<std::vector<TimeRange>> secondRanges;
    };
    InnerType prev;
    InnerType next;
  };

  // A precomputed switch-over for an ordered pair of products.
  struct ProductSwitch {
    const Product* prev = nullptr;
    const Product* next = nullptr;
    boost::shared_ptr<Result> result;
  };

  // Orders product switches by the identity of the previous, then the next
  // product.
  struct ProductPtrCompare {
    bool operator()(const ProductSwitch& a, const ProductSwitch& b) const;
    bool operator()(const boost::shared_ptr<ProductSwitch>& a, const boost::shared_ptr<ProductSwitch>& b) const;
  };

  // Orders exact product records by their record key, byte-wise.
  struct SwitchWrapper {
    bool operator()(const boost::shared_ptr<SwitchDurInfo<Switch4Product>>& a,
                    const boost::shared_ptr<SwitchDurInfo<Switch4Product>>& b) const;
  };

  typedef SwitchDurInfo<Switch4Product> ProductRecord;
  typedef SwitchDurInfo<Switch4Spec> SpecRecord;
  typedef SwitchDurInfo<Switch4Tool> ToolRecord;

  explicit SwitchDur(bool noSwitchIfSameProduct);
  SwitchDur(const SwitchDur& other) = default;

  // Files a product record among the exact or the wildcard records; the
  // record must be set.
  void addSwitchDur(const boost::shared_ptr<ProductRecord>& record);
  // Files a spec record and indexes it under its pair key.
  void addSwitchDur(const boost::shared_ptr<SpecRecord>& record);

  bool isValid() const;

  // Empty on an infinite resource and where the placement has no neighbour.
  // Needs an installed switching-time calculator when a neighbour stands on
  // the placement's main resource.
  NeighborSchedule getDurInfo(const Parameter& parameter) const;

  std::vector<boost::shared_ptr<SpecRecord>> specSwitchDurs;
  std::vector<boost::shared_ptr<SwitchDurInfoForSpecV2>> unionSpecSwitchDurs;
  std::vector<boost::shared_ptr<ProductRecord>> productSwitchDurs;
  std::list<boost::shared_ptr<ProductRecord>> wildcardProductSwitchDurs;
  std::vector<boost::shared_ptr<ToolRecord>> toolSwitchDurs;
  std::unordered_multimap<std::string, boost::shared_ptr<SpecRecord>> specSwitchDurIndex;
  bool noSwitchIfSameProduct;
  boost::shared_ptr<std::vector<boost::shared_ptr<ProductSwitch>>> productSwitches;
};

}  // namespace aps
