// "feedbackModule" after "solver4Rule" on synthetic plants (SyntheticPlant.h)
// of N operations over R resources, with F shop-floor reports in
// "feedback.json": the first step of F work orders, each reported on its
// main resource in a window of its own (five minutes, ten minutes apart on
// each resource, from the horizon's first morning); every fourth report
// gives a current time and half the progress instead of an end, so its rest
// is split off and planned forwards. The plan begins with the horizon, so
// every placed operation is taken off and planned again. Only the module is
// timed (`bench::timeLastModule`); the plant's chain up to its solver runs
// untimed before it. Console muted, root logger at INFO into a null
// appender.
//
// Arguments: operations, resources, reports. Counter "placed": operations
// holding a placement after the module.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"
#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/time/TimeFormat.h"

namespace {

std::string feedbackReports(int operations, int resources, int reports) {
  const int orders = operations / bench::SyntheticPlant::kSteps;
  const boost::posix_time::ptime morning(bench::SyntheticPlant::firstDay(), boost::posix_time::hours(6));
  std::map<int, int> onResource;
  std::string text = "[";
  for (int w = 0; w < reports && w < orders; ++w) {
    const int main = (w * 7) % resources;
    const boost::posix_time::ptime begin = morning + boost::posix_time::minutes(10 * onResource[main]++);
    text += (w ? "," : "") + std::string(R"({"operationId":"W)") + std::to_string(w) + R"(-0_0","resourceId":"R)" +
            std::to_string(main) + R"(","status":")";
    if (w % 4 == 3) {
      text += R"(processing","processBeginTime":")" + libkestrel::time2str(begin) + R"(","currentTime":")" +
              libkestrel::time2str(begin + boost::posix_time::minutes(5)) + R"(","operationProcess":0.5})";
    } else {
      text += R"(finished","processBeginTime":")" + libkestrel::time2str(begin) + R"(","processEndTime":")" +
              libkestrel::time2str(begin + boost::posix_time::minutes(5)) + R"("})";
    }
  }
  return text + "]";
}

std::string feedbackFolder(int operations, int resources, int reports) {
  static bench::InputFolders<std::tuple<int, int, int>> folders;
  return folders.folderFor({operations, resources, reports}, "feedback-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
    bench::writeText(dir / "input" / "feedback.json", feedbackReports(operations, resources, reports));
  });
}

void BM_FeedbackModule(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  const int reports = static_cast<int>(state.range(2));
  algorithm::initModule();
  const std::string folder = feedbackFolder(operations, resources, reports);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state,
        [&] {
          bench::PlantChain chain = bench::plantChain(folder);
          Json::Value feedback(Json::objectValue);
          feedback["feedbackModule"] = Json::Value(Json::objectValue);
          chain.push_back(bench::makeModule(feedback));
          return chain;
        },
        [](const aps::ApsContext& context, const bench::PlantChain&) {
          std::uint64_t count = 0;
          for (const aps::Operation* operation : context.getAllOperations()) {
            const auto& schedule = operation->getSchedule();
            count += schedule && !schedule->getAssignedResources().empty();
          }
          return count;
        });
  }
  state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FeedbackModule)
    ->Args({1000, 10, 100})
    ->Args({10000, 50, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
