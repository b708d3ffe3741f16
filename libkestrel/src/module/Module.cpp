#include "libkestrel/module/Module.h"

#include <new>
#include <stdexcept>

#include <json/value.h>

#include "libkestrel/module/ModuleData.h"
#include "libkestrel/module/OutermostModule.h"
#include "libkestrel/statistics/JsonStatistics.h"
#include "libkestrel/statistics/StatisticsContainer.h"
#include "libkestrel/statistics/TimeStatistics.h"

namespace libkestrel {

namespace {

// The dumps taken on each side of a module's work; `phase` is "in" or "out",
// `debugDir` "before_process/" or "after_process/".
void dumpData(const ModuleData& data, const char* phase, const char* debugDir) {
  const std::string dir = data.dumpDir;
  Json::Value info = data.getBaiscInfoJson();
  if (!info.isNull()) {
    JsonStatistics stat(&info);
    stat.dumpToFile(dir + phase + "_info.json");
  }
  data.dumpDetailInfo(dir + phase + "_detail.txt");
  data.dump4Debug(dir + debugDir);
}

}  // namespace

Module::Module() : statistics_(new StatisticsContainer("")) {}

Module::~Module() = default;

std::string Module::getModuleName() const { return getObjGenName(); }

void Module::process(ModuleData* data) {
  dumpData(*data, "in", "before_process/");

  StatisticsContainer* parent = data->statisticsContainer;
  TimeStatistics* timing = nullptr;
  if (parent != nullptr) {
    StatisticsContainer* own = parent->getStatisticsContainer("Module::" + getModuleName());
    data->statisticsContainer = own;
    timing = own->getTimeStatistics("TimeStatistic");
    timing->appendCurrentLocalTime();
    Json::Value in = data->getBaiscInfoJson();
    own->getJsonStatistics("contextIn", &in);
  }

  {
    const OutermostModule::Scope outermost(*this);
    try {
      processImp(data);
    } catch (const std::bad_alloc&) {
      // Told once, by the innermost module: what it held is freed by now,
      // so the message can be made. Worker threads hand theirs on through
      // their futures, so this covers them too.
      throw std::runtime_error("module:" + getModuleName() +
                               ": memory ran out (std::bad_alloc); the run needs more memory than this process may "
                               "use");
    }
    if (outermost.claimed()) data->settle();
  }

  if (parent != nullptr) {
    // The second time point is taken after the work, so the recorded span is
    // the module's running time.
    timing->appendCurrentLocalTime();
    // The summary goes where the work left the pointer; a work that switched
    // statistics off (null) gets no "contextOut" rather than a crash.
    if (data->statisticsContainer != nullptr) {
      Json::Value out = data->getBaiscInfoJson();
      data->statisticsContainer->getJsonStatistics("contextOut", &out);
    }
    data->statisticsContainer = parent;
  }

  dumpData(*data, "out", "after_process/");
  statistics_->dumpToFile(data->dumpDir + "module_stat.json");
}

}  // namespace libkestrel
