#pragma once

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <string>
#include <utility>
#include <vector>

#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/DataLoader.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ICounter.h"

namespace algorithm_test {

// A solver plant whose counters come from "capacity.json" in its input
// folder, loaded the way a run would load them. The counters are
// process-wide, so every test ends with none.
class CounterPlant : public SolverPlant {
 protected:
  void TearDown() override {
    kernel::CounterManager::instance().resetCounters({}, nullptr);
    SolverPlant::TearDown();
  }

  std::string inputFolder() const { return (boost::filesystem::path(tempDir()) / "input").string(); }

  // Loads the plant, then the counters of `capacity` (no file when empty).
  void loadWithCounters(aps::ApsContext& context, const std::vector<std::string>& records,
                        const std::vector<std::string>& backlog, const std::string& capacity) {
    if (!capacity.empty()) writeFile("input/capacity.json", capacity);
    load(context, records, backlog);
    loadCounters(context);
  }

  void loadCounters(aps::ApsContext& context, const std::string& fileName = "capacity.json") const {
    algorithm::DataLoader::Data4Bind settings;
    settings.inputFolder = inputFolder();
    settings.operationBoundaryFileName = fileName;
    algorithm::DataLoader(settings).loadSpecCapability(&context);
  }

  // Places the backlog in its order, forwards from the test day at the
  // earliest free time; the progress bar is swallowed.
  static void solve(aps::ApsContext& context) {
    const auto solver = module<algorithm::ApsSolver4Rule>(
        "solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}");
    testing::internal::CaptureStdout();
    solver->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  static const kernel::ICounter& onlyCounter() {
    const auto& counters = kernel::CounterManager::instance().getCounters();
    EXPECT_EQ(1u, counters.size());
    return *counters.front();
  }

  // The committed placement standing for the operation: its own or its
  // first split part's; null when nothing is committed.
  static const aps::OperationSchedule* placed(const aps::Operation& operation) {
    if (committed(operation)) return operation.getSchedule().get();
    for (const auto& part : operation.getSplittedOperations()) {
      if (committed(*part)) return part->getSchedule().get();
    }
    return nullptr;
  }

  // The process piece's times of that placement; both not-a-date-time when
  // nothing is committed.
  static Interval processOf(const aps::Operation& operation) {
    const aps::OperationSchedule* schedule = placed(operation);
    if (!schedule) return {boost::posix_time::ptime(), boost::posix_time::ptime()};
    const aps::WorkSchedule* process = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    return {process->beginTime(), process->endTime()};
  }

  // The engine's one-slot block over a process piece.
  static kernel::ICounter::Block blockOf(const Interval& process) {
    return kernel::ICounter::Block(process.first, process.second, 1);
  }
};

}  // namespace algorithm_test
