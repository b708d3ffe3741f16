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
//
// BM_FeedbackModuleOnGeneratedPlants: the module after "solver4Rule" on the
// soak generator's plants (PlantGenerator.h) of about N operations, of the
// first seed that draws a tight horizon, with frozen pieces, breaks and the
// generator's other shapes; the shop floor reports on 15 % of the pieces
// the solver cut, half "finished" and half "processing", several pieces of
// one operation among them (sampledFeedbackFromPlan). The solver's plan is
// made once per size by a whole run of the plant; only the module is
// timed. Counters: "reports", "placed", and "peakKiB", the process's peak
// resident size after the size's run (sizes run in growing order).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include <sys/resource.h>

#include "BenchInputFolders.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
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

// The first seed whose plant has a tight horizon: the generator draws the
// horizon apart from the plant's size, so a small plant tells.
unsigned tightSeed() {
  for (unsigned seed = 1;; ++seed) {
    const boost::filesystem::path dir =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("feedback-seed-%%%%%%%%");
    plancheck::PlantOptions options;
    options.operations = 10;
    plancheck::generatePlant(seed, dir.string(), options);
    const Json::Value conf = plancheck::readJsonFile((dir / "conf.json").string());
    boost::filesystem::remove_all(dir);
    if (conf["modules"][0]["confLoader"]["endTime"].asString() != "2026-01-10 00:00:00") return seed;
  }
}

std::string generatedFolder(int operations, std::size_t& reports) {
  static bench::InputFolders<int> folders;
  static std::map<int, std::size_t> reportCount;
  const std::string& folder =
      folders.folderFor(operations, "feedback-generated", [&](const boost::filesystem::path& dir) {
        plancheck::PlantOptions options;
        options.operations = operations;
        // The plants the figures were first taken on.
        options.resourceShapes = false;
        plancheck::generatePlant(tightSeed(), dir.string(), options);
        {
          const bench::QuietPlantRun quiet(dir.string());
          objweave::ClassRegister* modules = aps::RegistersManager::getRegister(aps::RegistersKey::MODULE);
          libkestrel::ModuleExecutor executor(modules, "conf.json", true);
          executor.process<aps::ApsContext>();
        }
        const plancheck::PlanInput input = plancheck::readPlanInput((dir / "input").string());
        const Json::Value result = plancheck::readJsonFile((dir / "output" / "result.json").string());
        const Json::Value feedback = plancheck::sampledFeedbackFromPlan(result, input, 15);
        reportCount[operations] = feedback.size();
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        bench::writeText(dir / "input" / "feedback.json", Json::writeString(compact, feedback));
      });
  reports = reportCount[operations];
  return folder;
}

void BM_FeedbackModuleOnGeneratedPlants(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  std::size_t reports = 0;
  std::uint64_t placed = 0;
  try {
    const std::string folder = generatedFolder(operations, reports);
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
        [](const aps::ApsContext& context, const bench::PlantChain&) { return bench::placedPieces(context); });
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["reports"] = static_cast<double>(reports);
  state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["peakKiB"] = static_cast<double>(usage.ru_maxrss);
}

BENCHMARK(BM_FeedbackModuleOnGeneratedPlants)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_FeedbackModule)
    ->Args({1000, 10, 100})
    ->Args({10000, 50, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
