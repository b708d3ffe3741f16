// The QEB plug-in's backward re-planning ("autoAdjustThatOperationsSatisfy
// DeliveryByLatestEnd") after "solver4Rule" on synthetic plants
// (SyntheticPlant.h) of N operations over R resources. The plug-in is opened
// through the plug-in manager, as the program opens it; the two registers it
// fills hold its names only while this benchmark runs, so the other
// benchmarks of the process see the library's names alone. The plant's chain
// up to its solver runs outside the timing; the timing covers the module
// alone, console muted, root logger at INFO into an appender that only
// counts the ids of the module's success line.
//
// Counter "moved": operations re-placed per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>
#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/ClassRegisterBase.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

const char kSucceeded[] = "贴最晚结束时间倒排成功工序:";

// The registers the plug-in fills, each with the plug-in's names for the
// life of the object and with what it held before afterwards. The plug-in
// is opened once per process; its registrations are kept aside as whole
// tables and put in place again for every later benchmark run.
class QebNames {
 public:
  QebNames() {
    for (std::size_t k = 0; k < keys().size(); ++k) {
      objweave::ClassRegisterBase& family = aps::RegistersManager::getOrCreateRegister(keys()[k]);
      restores_[k] = family.backup();
      // A handle's saved table goes back into the register when the handle
      // is released: writing the plug-in's table into it installs that.
      const boost::shared_ptr<objweave::ClassRegisterBase::Table> install = family.backup();
      *install = withPlugin()[k];
    }
  }

 private:
  typedef std::array<objweave::ClassRegisterBase::Table, 2> Tables;

  static const std::array<std::string, 2>& keys() {
    static const std::array<std::string, 2> kKeys = {aps::RegistersKey::MODULE, aps::RegistersKey::BATCH_LIMIT_RULE};
    return kKeys;
  }

  static const Tables& withPlugin() {
    static const Tables tables = [] {
      std::array<boost::shared_ptr<objweave::ClassRegisterBase::Table>, 2> before;
      for (std::size_t k = 0; k < keys().size(); ++k) {
        before[k] = aps::RegistersManager::getOrCreateRegister(keys()[k]).backup();
      }
      const boost::filesystem::path plugin(APS_QEB_PLUGIN);
      aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll(plugin.stem().string(),
                                                                        plugin.parent_path().string());
      Tables loaded;
      for (std::size_t k = 0; k < keys().size(); ++k) {
        loaded[k] = aps::RegistersManager::getOrCreateRegister(keys()[k]).getTable();
      }
      return loaded;
    }();
    return tables;
  }

  std::array<boost::shared_ptr<objweave::ClassRegisterBase::Table>, 2> restores_;
};

// Counts the ids of the module's success lines.
class MovedCounter : public log4cplus::Appender {
 public:
  ~MovedCounter() override { destructorImpl(); }
  void close() override {}
  std::uint64_t moved = 0;

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    const log4cplus::tstring& message = event.getMessage();
    if (message.rfind(kSucceeded, 0) == 0) moved += std::count(message.begin(), message.end(), ',');
  }
};

std::string latestEndFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "latest-end-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
  });
}

void BM_LatestEndReplanning(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  algorithm::initModule();
  const QebNames names;
  const std::string folder = latestEndFolder(operations, resources);
  MovedCounter* counter = new MovedCounter();
  {
    const bench::QuietPlantRun quiet(folder, log4cplus::SharedAppenderPtr(counter));
    Json::Value module;
    module["autoAdjustThatOperationsSatisfyDeliveryByLatestEnd"] = Json::Value(Json::objectValue);
    bench::timeLastModule(
        state,
        [&] {
          bench::PlantChain chain = bench::plantChain(folder);
          chain.push_back(bench::makeModule(module));
          return chain;
        },
        [](const aps::ApsContext&, const bench::PlantChain&) { return std::uint64_t(0); });
    state.counters["moved"] = benchmark::Counter(static_cast<double>(counter->moved), benchmark::Counter::kIsRate);
  }
  state.SetComplexityN(operations);
}

BENCHMARK(BM_LatestEndReplanning)->Args({1000, 50})->Args({10000, 50})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
