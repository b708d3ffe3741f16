#pragma once

#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "libkestrel/module/ModuleData.h"

namespace kernel {
struct CombinationInfo;
}

namespace libkestrel {
struct StringIndent;
}

namespace aps {

class DataDumper;
class IOperationAssignHelper;
class Operation;
class OperationSchedule;
class Order;
class Product;
class Resource;
class RuleManager;
class SchedulingParameter;
class WorkOrder;

// The specification names whose values the result table adds as columns:
// of the operation, of its resource and of its customer order.
extern const std::vector<std::string> operation_keys;
extern const std::vector<std::string> resource_keys;
extern const std::vector<std::string> order_keys;

// The one data object a pipeline run hands from module to module: the
// operations and backlog, resources with their plans, products, orders,
// combination records, the scheduling parameter, the rule manager, the data
// dumper, the input folder and two run flags. It is a plain holder whose
// members modules read and write directly; it decides only how lists are
// replaced, how split parts are listed and dropped, and what a clone shares.
//
// A clone shares everything (operations, resources and their plans, orders,
// managers) except the scheduling parameter, which is copied: a what-if pass
// moves its own horizon and direction, while the strategies stay shared
// (see SchedulingParameter). Nothing here locks; a clone used on another
// thread touches the same operations and plans.
class ApsContext : public libkestrel::ModuleData {
 public:
  // Restores the horizon of a context when a scope ends, so a module may
  // move the horizon for a pass without leaking the change. It restores the
  // horizon only, not the direction or the strategies.
  struct BackContextTimeRange {
    explicit BackContextTimeRange(ApsContext* context);
    ~BackContextTimeRange();
    BackContextTimeRange(const BackContextTimeRange&) = delete;
    BackContextTimeRange& operator=(const BackContextTimeRange&) = delete;

    ApsContext* context;
    boost::posix_time::ptime begin;
    boost::posix_time::ptime end;
  };

  // A new default scheduling parameter and a new rule manager; both are
  // never empty afterwards.
  ApsContext();
  // Same elements, same shared members (the parameter included).
  ApsContext(const ApsContext& other);
  ApsContext& operator=(const ApsContext&) = delete;
  // Releases the backlog, then the operations, then the resources.
  ~ApsContext() override;

  boost::shared_ptr<ApsContext> clone() const;

  void setOperations(std::list<boost::shared_ptr<Operation>>& list);
  void setDummyOperations(std::list<boost::shared_ptr<Operation>>& list);
  std::list<Operation*> getOperations() const;
  std::list<Operation*> getBacklogOperations();
  void addBacklogOperation(const boost::shared_ptr<Operation>& operation);
  // Removes the first entry holding the same object; false when there is none.
  bool removeBacklogOperation(const boost::shared_ptr<Operation>& operation);
  void addCombinationOperations(const std::list<boost::shared_ptr<kernel::CombinationInfo>>& records);
  void addBacklogSchedule(OperationSchedule* schedule);

  // Each operation followed by its split parts. No type is tested: a split
  // part that sits in the list itself is listed once more for itself.
  std::list<Operation*> getAllOperations() const;
  // The split parts of the operations that are not split parts themselves.
  std::vector<Operation*> getSubOperations() const;
  std::list<boost::shared_ptr<Operation>> getOriginalSubOperations() const;
  // Drops split parts from the operation list; the backlog is not touched.
  void clearSubOperations();
  // Installs changed copies of split parts (each with a schedule) in place
  // of the parts with the same ids: in their parents' lists, in their
  // neighbours' links and with the plans their candidates point to; then
  // checks routing order and plan bindings (a broken invariant is reported
  // through the assertion handler).
  void updateOperations(const std::list<boost::shared_ptr<Operation>>& ops);

  void addResource(const boost::shared_ptr<Resource>& resource);
  void setProducts(std::list<boost::shared_ptr<Product>>&& list);
  void setWorkOrders(const std::vector<boost::shared_ptr<WorkOrder>>& orders);
  void setDumpDebugDetail(bool on) { dumpDebugDetail = on; }

  boost::posix_time::ptime beginTime() const;
  boost::posix_time::ptime endTime() const;

  // After each module: a setup or cleanup that work taken off its
  // resource left shorter than the changeover table asks is lengthened
  // (ChangeoverRefresh).
  void settle() override;

  // Debug dumps into `folder` (created when missing; files are rewritten).
  // dump4Debug writes nothing unless dumpDebugDetail is on; then it writes
  // the operations, plans, uncovered demand, occupied working times and the
  // result table. A dump never ends a run.
  void dump4Debug(std::string dir) const override;
  void dumpOperationInfo(const std::string& folder) const;
  void dumpResourceInfo(const std::string& folder) const;
  void dumpUnCoverOperations(const std::string& folder) const;
  void dumpResourceKpi(const std::string& folder) const;
  void dumpResultAsCSV(const std::string& folder) const;
  // The routing trees from every head and from every tail; not part of
  // dump4Debug.
  void dumpOperationSequence(const std::string& folder) const;
  void dumpOperation4PositiveSequence(std::ostream& out, const Operation* operation,
                                      const libkestrel::StringIndent& indent) const;
  void dumpOperation4ReverseSequence(std::ostream& out, const Operation* operation,
                                     const libkestrel::StringIndent& indent) const;

  std::list<boost::shared_ptr<Operation>> operations;
  std::list<boost::shared_ptr<Operation>> backlogOperations;
  std::list<boost::shared_ptr<Operation>> dummyOperations;
  std::list<boost::shared_ptr<kernel::CombinationInfo>> combinationInfos;
  // Not owned.
  std::list<OperationSchedule*> backlogSchedules;
  std::vector<boost::shared_ptr<Resource>> resources;
  std::list<boost::shared_ptr<Product>> products;
  bool dumpDebugDetail = false;
  bool noSwitchIfSameProduct = false;
  boost::shared_ptr<DataDumper> dataDumper;
  std::string inputFolder;
  boost::shared_ptr<SchedulingParameter> schedulingParameter;
  boost::shared_ptr<IOperationAssignHelper> assignHelper;
  std::vector<boost::shared_ptr<WorkOrder>> workOrders;
  std::vector<boost::shared_ptr<Order>> originalOrders;
  boost::shared_ptr<RuleManager> ruleManager;
};

}  // namespace aps
