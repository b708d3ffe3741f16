#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "fakes/StubOperation.h"
#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/WorkOrder.h"
#include "testsupport/Binding.h"

namespace switching {

typedef aps::SwitchDur::ProductRecord ProductRow;
typedef aps::SwitchDur::SpecRecord SpecRow;
typedef aps::SwitchDur::ToolRecord ToolRow;
typedef aps::ISwitchingTimeCalculator::Parameter Parameter;

// An operation of a work order, with specs of its own; a piece of a split
// when it has a parent.
class OrderOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;
  boost::shared_ptr<aps::WorkOrder> order;
  boost::shared_ptr<std::string> parentId;
  boost::shared_ptr<aps::Operation> parent;
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return order; }
  const boost::shared_ptr<std::string>& getParentOperation() const override { return parentId; }
  boost::shared_ptr<aps::Operation> getParentOperationPtr() const override { return parent; }

  // Makes this a piece of `whole`.
  void pieceOf(const boost::shared_ptr<aps::Operation>& whole) {
    parent = whole;
    parentId = boost::make_shared<std::string>(whole->getId());
  }
};

// "00:05:00" for five minutes: the text switch-over rows carry.
inline std::string durText(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
  return text;
}

inline Json::Value side(int minutes) {
  Json::Value s(Json::objectValue);
  s["dur"] = durText(minutes);
  return s;
}

// Rows are decoded as the loader decodes them, so each gets its joined key
// the loader's way. `minutes` is the previous side's duration; the next side
// gets one minute more, so a test sees that both sides come from one row.
inline boost::shared_ptr<ProductRow> productRow(const std::string& prevSeries, const std::string& prevId,
                                                const std::string& nextSeries, const std::string& nextId,
                                                int priority, int minutes) {
  Json::Value row(Json::objectValue);
  row["resourceId"] = "M1";
  row["priority"] = priority;
  row["prev"] = side(minutes);
  row["prev"]["series"] = prevSeries;
  row["prev"]["productId"] = prevId;
  row["next"] = side(minutes + 1);
  row["next"]["series"] = nextSeries;
  row["next"]["productId"] = nextId;
  auto decoded = boost::make_shared<ProductRow>();
  testsupport::decodeInto(row, *decoded);
  return decoded;
}

struct SpecSide {
  std::string key;
  std::string name;
  Json::Value value;
};

inline boost::shared_ptr<SpecRow> specRow(const SpecSide& prev, const SpecSide& next, int priority, int minutes) {
  Json::Value row(Json::objectValue);
  row["resourceId"] = "M1";
  row["priority"] = priority;
  row["prev"] = side(minutes);
  row["prev"]["key"] = prev.key;
  row["prev"]["name"] = prev.name;
  row["prev"]["value"] = prev.value;
  row["next"] = side(minutes + 1);
  row["next"]["key"] = next.key;
  row["next"]["name"] = next.name;
  row["next"]["value"] = next.value;
  auto decoded = boost::make_shared<SpecRow>();
  testsupport::decodeInto(row, *decoded);
  return decoded;
}

// A group of "" leaves "resourceGroupId" out of the row.
inline boost::shared_ptr<ToolRow> toolRow(const std::string& prevGroup, const std::string& prevId,
                                          const std::string& nextGroup, const std::string& nextId, int priority,
                                          int minutes) {
  Json::Value row(Json::objectValue);
  row["resourceId"] = "M1";
  row["priority"] = priority;
  row["prev"] = side(minutes);
  row["prev"]["resourceId"] = prevId;
  if (!prevGroup.empty()) row["prev"]["resourceGroupId"] = prevGroup;
  row["next"] = side(minutes + 1);
  row["next"]["resourceId"] = nextId;
  if (!nextGroup.empty()) row["next"]["resourceGroupId"] = nextGroup;
  auto decoded = boost::make_shared<ToolRow>();
  testsupport::decodeInto(row, *decoded);
  return decoded;
}

// Sorts the exact product rows as the loader does: by joined key, stably.
inline void sortExactRows(aps::SwitchDur& tables) {
  std::stable_sort(tables.productSwitchDurs.begin(), tables.productSwitchDurs.end(), aps::SwitchDur::SwitchWrapper());
}

// Owns the operations, orders, products, specs and resources that the
// neighbour schedules of a test point into.
class Neighbours {
 public:
  // A product; boost::none leaves it without series.
  boost::shared_ptr<aps::Product> product(const boost::optional<std::string>& series, const std::string& id) {
    auto p = boost::make_shared<aps::Product>();
    p->productId = id;
    if (series) p->productSeries = boost::make_shared<std::string>(*series);
    return p;
  }

  aps::Spec* spec(const std::string& key, const std::string& name, const Json::Value& value) {
    specs_.emplace_back(new aps::Spec());
    specs_.back()->key = key;
    specs_.back()->name = name;
    specs_.back()->value = value;
    return specs_.back().get();
  }

  // Gives the work order of `op` these specs, indexed by name as a loaded
  // work order indexes them (the first spec of a name).
  void orderSpecs(OrderOperation& op, const std::vector<std::pair<std::string, Json::Value>>& specs) {
    for (const auto& nameAndValue : specs) {
      aps::Spec* s = spec("", nameAndValue.first, nameAndValue.second);
      op.order->spec.push_back(s);
      op.order->specIndex.emplace(s->name, s);
    }
  }

  // An operation of a new work order of `product` (none: no work order).
  OrderOperation& operation(const boost::shared_ptr<aps::Product>& product, bool withOrder = true) {
    operations_.push_back(boost::make_shared<OrderOperation>("op" + std::to_string(operations_.size())));
    if (withOrder) {
      operations_.back()->order = boost::make_shared<aps::WorkOrder>();
      operations_.back()->order->product = product;
    }
    return *operations_.back();
  }

  boost::shared_ptr<aps::Resource> resource(const std::string& id, const std::string& group) {
    auto r = boost::make_shared<aps::Resource>(false);
    r->resourceId = id;
    r->groupId = group;
    resources_.push_back(r);
    return r;
  }

  // A placement of `op` without candidates.
  boost::shared_ptr<aps::OperationSchedule> placed(aps::Operation* op) {
    schedules_.push_back(aps::TBQ_SharedNew<aps::OperationSchedule>(op));
    return schedules_.back();
  }

  // A placement of `op` on main resource M1 with these tool candidates.
  boost::shared_ptr<aps::OperationSchedule> placedWith(aps::Operation& op,
                                                       const std::vector<aps::OperationSchedule::Candidate>& tools) {
    if (!main_) main_ = boost::make_shared<aps::CandidateResource>(resource("M1", "MG"));
    schedules_.push_back(aps::TBQ_SharedNew<aps::OperationSchedule>(op, main_, tools));
    return schedules_.back();
  }

  aps::OperationSchedule::Candidate tool(const std::string& id, const std::string& group) {
    return boost::make_shared<aps::CandidateResource>(resource(id, group));
  }

  static Parameter pair(const aps::Schedule* prev, const aps::Schedule* next, const aps::SwitchDur& tables) {
    Parameter p;
    p.prev = prev;
    p.next = next;
    p.switchDur = &tables;
    return p;
  }

 private:
  std::vector<std::unique_ptr<aps::Spec>> specs_;
  std::vector<boost::shared_ptr<OrderOperation>> operations_;
  std::vector<boost::shared_ptr<aps::Resource>> resources_;
  boost::shared_ptr<aps::CandidateResource> main_;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> schedules_;
};

// The minutes of an answer's previous side, -1 for no answer.
inline int minutesOf(const boost::shared_ptr<aps::SwitchDur::Result>& answer) {
  return answer ? static_cast<int>(answer->first.dur.total_seconds() / 60) : -1;
}

}  // namespace switching
