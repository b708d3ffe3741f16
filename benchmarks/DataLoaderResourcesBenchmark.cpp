// The resource and switch-over steps of the data loader on a large plant:
// resources with many fixed placements, and switch files whose records
// target every resource ("*"), which multiplies the filing work by the
// number of resources. Both must stay close to linear in what they file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/module/DataLoader.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/Resource.h"

#include "BenchInputFolders.h"

namespace {

// Fixed while the pieces or records grow, so the measured growth comes from those alone. With ten
// groups, G0 to G9 hold 100 resources each.
constexpr int kResources = 1000;
constexpr int kGroups = 10;

using bench::writeText;

typedef bench::InputFolders<long> ResourceFolders;

std::string resourceId(int r) { return "R" + std::to_string(r); }

// One work order of `pieces` operations, each fixed for one hour on one of
// the resources (round robin) that is also its candidate; and `records`
// product switch records filed for every resource.
std::string inputFolder(int pieces, int records) {
  static ResourceFolders folders;
  // Packs both sizes into one key, distinct as long as `records` stays below 1000003. 10000 pieces
  // without records give 10000030000, which needs a 64-bit long.
  std::string& folder = folders.byKey[static_cast<long>(pieces) * 1000003L + records];
  if (!folder.empty()) return folder;
  const boost::filesystem::path dir =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("resource-bench-%%%%%%%%");
  boost::filesystem::create_directories(dir);
  writeText(dir / "product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
  writeText(dir / "workorder.json", R"([{"id": "W", "productId": "P1", "planUnits": [{"planUnitId": "U"}]}])");

  // Collects each resource's placements while the operations are written, because resource.json
  // comes later and needs them grouped by resource.
  std::vector<std::string> fixed(kResources);
  std::string operations = "[";
  for (int p = 0; p < pieces; ++p) {
    const std::string id = "O" + std::to_string(p);
    // Piece 1500 goes to R500 in hour 1, so its placement is 01:00 to 01:30 on the first day.
    // Pieces on one resource start an hour apart and never overlap. The day is always written in
    // January, which holds for up to 744 pieces per resource.
    const int r = p % kResources;
    const int hour = p / kResources;
    operations += (p ? "," : "") + std::string(R"({"operationId":")") + id + R"(","operationCode":")" + id +
                  R"(","workOrderId":"W","planUnitId":"U","quantity":1,"operationOnResource":[{"resourceId":")" +
                  resourceId(r) + R"("}]})";
    char begin[32];
    char end[32];
    std::snprintf(begin, sizeof begin, "2026-01-%02d %02d:00:00", 1 + hour / 24, hour % 24);
    std::snprintf(end, sizeof end, "2026-01-%02d %02d:30:00", 1 + hour / 24, hour % 24);
    // The placement names its operation by id, and that operation lists the same resource as its
    // candidate.
    fixed[r] += (fixed[r].empty() ? "" : ",") + std::string(R"({"processSchedule":{"operationId":")") + id +
                R"(","occupyTime":[{"timeBegin":")" + begin + R"(","timeEnd":")" + end + R"("}]}})";
  }
  writeText(dir / "operation.json", operations + "]");

  // Every resource is written even when `pieces` is 0, then with an empty "fixedSchedules". The
  // available time runs from January to March and so covers every placement.
  std::string resources = R"({"singleResources":[)";
  for (int r = 0; r < kResources; ++r) {
    resources += (r ? "," : "") + std::string(R"({"resourceId":")") + resourceId(r) + R"(","groupId":"G)" +
                 std::to_string(r % kGroups) +
                 R"(","subTaskTypes":["setupSchedule","processSchedule","cleanupSchedule"],)"
                 R"("availableTimes":[{"timeBegin":"2026-01-01 00:00:00","timeEnd":"2026-03-01 00:00:00"}],)"
                 R"("fixedSchedules":[)" + fixed[r] + "]}";
  }
  writeText(dir / "resource.json", resources + "]}");

  std::string switches = "[";
  for (int s = 0; s < records; ++s) {
    // Mostly exact pairs in descending key order (the loader sorts them),
    // every tenth one patterned.
    const std::string from = "P" + std::to_string(records - s);
    // With 1000 records, s = 0 gives P1000 to "*", s = 1 gives P999 to Q1, and s = 10 is the next
    // patterned one. Priorities cycle through 0 to 6 independently of that.
    const std::string to = s % 10 ? "Q" + std::to_string(s) : "*";
    switches += (s ? "," : "") + std::string(R"({"resourceGroupId":"*","resourceId":"*","priority":)") +
                std::to_string(s % 7) + R"(,"prev":{"series":"S","productId":")" + from +
                R"(","dur":"00:10:00"},"next":{"series":"S","productId":")" + to + R"("}})";
  }
  writeText(dir / "switchDurForProduct.json", switches + "]");
  folder = dir.string();
  return folder;
}

algorithm::DataLoader loaderFor(int pieces, int records) {
  algorithm::DataLoader::Data4Bind settings;
  settings.inputFolder = inputFolder(pieces, records);
  return algorithm::DataLoader(settings);
}

// The placements need the configured duration rules.
struct PropertyCalculatorInstalled {
  // Sets the process-wide calculator, replacing whatever was there. The benchmark holds this as a
  // static local, so it runs once, on the first call, and the calculator stays installed for the
  // benchmarks that follow.
  PropertyCalculatorInstalled() {
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<algorithm::SchedulePropertyCalculator>();
  }
};

// Times loadResource only. Products, orders and operations are loaded first, untimed, because the
// placements refer to operations by id. Each iteration needs a new context, and its deletion stays
// outside the timing.
void BM_LoadResourcesWithFixedSchedules(benchmark::State& state) {
  static PropertyCalculatorInstalled installed;
  const int pieces = static_cast<int>(state.range(0));
  const algorithm::DataLoader loader = loaderFor(pieces, 0);
  for (auto _ : state) {
    state.PauseTiming();
    auto* context = new aps::ApsContext();
    loader.loadProduct(context);
    loader.loadWorkOrder(context);
    loader.loadOperation(context);
    state.ResumeTiming();
    loader.loadResource(context);
    state.PauseTiming();
    delete context;
    state.ResumeTiming();
  }
  // N counts pieces, but the 1000 resources are read at every size, so the time holds a constant
  // share as well: one piece per resource at 1000, ten at 10000.
  state.SetComplexityN(pieces);
}

// Keeps one context for all iterations and builds its resources by hand, so neither reading
// resource.json nor placing pieces takes part.
void BM_LoadSwitchTablesForAllResources(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const algorithm::DataLoader loader = loaderFor(0, records);
  aps::ApsContext context;
  for (int r = 0; r < kResources; ++r) {
    const auto resource = boost::make_shared<aps::Resource>(false);
    // Id and group match those in the written resource.json; they are the two properties by which
    // a switch record names its target.
    resource->resourceId = resourceId(r);
    resource->groupId = "G" + std::to_string(r % kGroups);
    context.resources.push_back(resource);
  }
  for (auto _ : state) {
    loader.loadSwitchDurInfo(&context);
    state.PauseTiming();
    // Drops the tables just filed, outside the timing, so that the next iteration files into empty
    // resources again instead of adding to the previous result.
    for (const auto& resource : context.resources) resource->switchDur.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(records);
}

// Only two sizes, 1000 and 10000, so the linear fit rests on two points.
BENCHMARK(BM_LoadResourcesWithFixedSchedules)
    ->RangeMultiplier(10)
    ->Range(1000, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// Runs 1000, 10000 and 100000 records, each against the same 1000 resources.
BENCHMARK(BM_LoadSwitchTablesForAllResources)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
