#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace libkestrel {
class ChainedModuleV2;
}

namespace objweave {
class Binder;
}

namespace aps {
class Resource;
}

namespace algorithm {

// "resourceMinimizationModule": takes main resources out of service one at
// a time as long as delivery does not suffer. Each attempt picks, on the
// current plan, the untried main resource in service with the fewest
// schedules that carries no late work (ties go to the earlier resource); a
// resource the input puts out of service stays out. It takes the movable
// sub-operations of the backlog off the plan, marks the resource
// unavailable and re-plans with "chainedModules" (its steps' dumps under
// "/n/" for attempt n). The resource stays out ("资源:<code>禁用成功!") only
// when the re-plan places at least as much of every backlog operation as
// the plan did and the share of on-time work orders
// (`algorithm::KPIForOverDelivery`) did not drop: a figure that cannot drop
// (every order already late) says nothing about work left unplaced.
// Otherwise the resource comes back, the chain's pieces are taken down and
// the saved ones go back on their saved placements ("资源:<code>禁用失败!").
// Every main resource is tried at most once per run; a resource kept out
// stays out afterwards.
//
// An attempt takes down only the split children of backlog operations that
// are not frozen (on a resource's fixed timeline), and it never empties a
// plan: frozen work and every placement it did not take down keep their
// places through the attempt and after it, and frozen work is placed once.
// An operation the backlog lists twice is handled once, with a WARN naming
// each repeat. A run that finds a candidate fails before anything changes,
// naming the module, without a configured chain (naming the key) or on a
// context that no "confLoader" set up (no scheduling parameter to re-plan
// with).
class ResourceMinimizationModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef std::vector<boost::shared_ptr<aps::Operation>> Pieces;

  ResourceMinimizationModule();
  ~ResourceMinimizationModule() override;

  // "chainedModules": {"modules": [...]}, read when decoding only; no
  // default.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // The next resource to try, or null: untried, "mainResource", available,
  // no late schedule, fewest schedules, earlier on a tie.
  static aps::Resource* chooseCandidate(const aps::ApsContext& context, const std::vector<aps::Resource*>& tried);
  // The split children of the backlog operations, backlog order then split
  // order, each operation once, frozen ones left out.
  static Pieces getSubOperations(const aps::ApsContext& context);
  // Takes each piece down (`takeDownSplitPiece`).
  static void cancelOperations(const Pieces& pieces);
  // Puts each piece back on the placement it kept and into its parent's
  // split list; a piece that had no placement goes back unplaced.
  static void setOperations(const Pieces& pieces);
  // The share of on-time work orders in percent, larger is better.
  static double getKPI(const aps::ApsContext& context);

  boost::shared_ptr<libkestrel::ChainedModuleV2> chainedModules;
};

}  // namespace algorithm
