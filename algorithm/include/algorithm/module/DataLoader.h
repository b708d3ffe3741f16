#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class CandidateResource;
}

namespace algorithm {

// Reads one plant's problem from a folder of JSON files into the context, in
// a fixed order in which every step finds what the earlier ones loaded:
// products before the work orders that name them, work orders before the
// operations that belong to them, operations before the backlog that lists
// them. The folder is checked and made absolute when the module is created,
// so a wrong folder stops the run before any module works on the context.
//
// A step that fails (a required file missing or malformed, a record the
// binding refuses, a spec or rule of a class that no register holds, an id
// that points nowhere) throws and leaves the
// collection it was filling as it was; the later steps do not run. Routing
// cycles are refused here, so every later walk along routings may assume
// there are none. So are ids that point nowhere (a parent, a fixed piece's
// operation) and operations without a work order, which the planner would
// otherwise meet half way through a run. A context loads one plant: running
// the module on a context that already holds one is refused.
class DataLoader : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  struct Data4Bind {
    std::string productFileName = "product.json";
    std::string operationFileName = "operation.json";
    std::string resourceFileName = "resource.json";
    std::string workOrderFileName = "workorder.json";
    std::string fulfillmentFileName = "fulfillment.json";
    std::string backlogOperationsFileName = "operationsNeedSchedule.json";
    std::string switchDurForProductFileName = "switchDurForProduct.json";
    std::string switchDurForSpecFileName = "switchDurForSpec.json";
    std::string switchDurForToolFileName = "switchDurForTool.json";
    std::string transportationDurationFileName = "transportationDuration.json";
    std::string orignalOrderFileName = "originalorder.json";
    std::string switchDurForUnionSpecFileName = "switchDurForUnionSpec.json";
    std::string operationBoundaryFileName = "capacity.json";
    std::string inputFolder = "./input";

    // Decoding refuses a folder that does not exist (a binding error on
    // "inputFolder") and stores the folder in absolute form.
    void setBind(objweave::Binder* binder, bool decoding);
  };

  static const char* ClassName() { return "dataLoader"; }

  DataLoader();
  explicit DataLoader(const Data4Bind& data);
  ~DataLoader() override;

  const Data4Bind& getData4Bind() const { return *data_; }

  void processSpec(aps::ApsContext* context) override;

  // Binds every operation's candidates to the plans of the context's
  // resources (a later resource with the same id wins) and refreshes the
  // operation's main and tool lists.
  void processOperation(aps::ApsContext* context) const;

  // The reading steps, in the order processSpec runs them.
  void loadProduct(aps::ApsContext* context) const;
  void loadWorkOrder(aps::ApsContext* context) const;
  void loadOrignalOrders(aps::ApsContext* context) const;
  void loadOperation(aps::ApsContext* context) const;
  void loadFulFillment(aps::ApsContext* context) const;
  void processSubOperations(aps::ApsContext* context) const;
  // Keys of the resource file that nothing binds are passed over; a class
  // no register holds (a batch rule of a plug-in that is not loaded) fails
  // the step, naming the file, the key path and the resource.
  void loadResource(aps::ApsContext* context) const;
  void loadBacklogOperations(aps::ApsContext* context) const;
  void loadTimeBoundaryUpdate(aps::ApsContext* context) const;
  void loadSwitchDurInfo(aps::ApsContext* context) const;
  // With a context, a row naming a resource that the context does not hold
  // ("*" aside) is reported with one WARN line; the rows are kept either way.
  void loadTransportationDur(const aps::ApsContext* context = nullptr) const;

  // Replaces the process-wide capacity counters with those of
  // `operationBoundaryFileName` and hands them to the context's operations.
  // No step of processSpec calls it. A missing file keeps the counters in
  // force; a file or setting the binding refuses throws with the file first
  // in its key path and changes nothing.
  void loadSpecCapability(aps::ApsContext* context) const;

  // Brings the loaded plan up to date with the shop floor's reports: a
  // feedback module with its defaults runs on the context ("feedback.json"
  // in the context's input folder). No step of processSpec calls it.
  void processFeedback(aps::ApsContext* context) const;

 private:
  std::string pathOf(const std::string& fileName) const;

  std::unique_ptr<Data4Bind> data_;
};

// The candidates, in input order, whose resource takes pieces of `type`.
std::vector<boost::shared_ptr<aps::CandidateResource>> getCandidateResources(
    const std::vector<boost::shared_ptr<aps::CandidateResource>>& candidates, aps::ScheduleTypeEnum::Type type);

}  // namespace algorithm
