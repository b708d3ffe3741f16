#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/SpecKey.h"
#include "kernel/strategy/ResourceCompareStrategy.h"

namespace aps {
class Operation;
}

namespace torven {

// "compareForContinue": prefers the placement whose neighbours on the
// resource's plan (the schedule before its begin and the one at or after
// it) share configured properties with the operation, so that like work
// runs back to back. Each neighbour scores n - i for the first of the n
// properties (counting from 0) it shares, earlier properties weighing more;
// the rating is the two scores summed, 0.0 on an empty plan.
class ResourceCompareByProperty : public aps::ResourceCompareStrategy {
 public:
  // One property a neighbour may share with the operation; created from the
  // strategy's private register ("WOProperty", "spec").
  class PropertyIsSame : public objweave::Object {
   public:
    virtual bool isSame(const aps::Operation* neighbour, const aps::Operation* op) const = 0;
    void setBind(objweave::Binder*, bool) {}
  };

  double getCompareValue(const CompareParameter& parameter) const override;
  // "continueProperties" (required), created from the private register.
  void setBind(objweave::Binder* binder, bool decoding);

  std::vector<boost::shared_ptr<PropertyIsSame>> continueProperties;
};

// "WOProperty": the same top customer order ("id"; an operation without one
// counts as the same) or the same product of the work order ("productCode";
// an operation without a product never is).
class WOProperty : public ResourceCompareByProperty::PropertyIsSame {
 public:
  bool isSame(const aps::Operation* neighbour, const aps::Operation* op) const override;
  // "name" (required): "id" or "productCode", exactly; any other text fails.
  void setBind(objweave::Binder* binder, bool decoding);

  std::string name;
};

// "spec": both work orders carry the spec with the same value (numbers by
// value).
class SpecCheck : public ResourceCompareByProperty::PropertyIsSame {
 public:
  bool isSame(const aps::Operation* neighbour, const aps::Operation* op) const override;
  // "name" (required), "key".
  void setBind(objweave::Binder* binder, bool decoding);

  aps::SpecKey spec;
};

// "mostSuitableSpec": prefers the resource whose numeric limit ("maxValue"
// of its first request for the spec) lies closest above the work order's
// value: the rating is value - limit, and the lowest double when the value
// exceeds the limit. No spec, no request, a text request or no numeric
// value on the work order: 0.0.
class ResourceCompareByMostSuitableSpec : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
  // "spec" (absent or null: none), then the shared settings.
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<aps::SpecKey> spec;
};

// "compareByResourceTag": prefers resources carrying "tag" on which the work
// order stays on time (its due date not before the end of the placement's
// process piece): 4.0 tagged and on time, 3.0 untagged and on time, 2.0
// tagged and late, 1.0 untagged and late. It decides between two placements
// only when one of them passes the tag test (the resource's tag, and the
// work order's and the operation's tags where configured). Without a work
// order or a process piece a placement is on time.
class ResourceCompareByTags : public aps::ResourceCompareStrategy {
 public:
  double doCompare(const aps::ScheduleComparatorParameter& parameter) const override;
  double getCompareValue(const CompareParameter& parameter) const override;
  bool hasTag(const aps::OperationSchedule* schedule) const;
  // "tag" (required), "workOrderTags", "operationTags".
  void setBind(objweave::Binder* binder, bool decoding);

  std::string tag;
  boost::shared_ptr<std::set<std::string>> workOrderTags;
  boost::shared_ptr<std::set<std::string>> operationTags;
};

// Registration group "ResourceCompareStrategys": its one global object
// registers the three strategies while the plug-in loads.
struct ResourceCompareStrategys {
  ResourceCompareStrategys();
};

}  // namespace torven
