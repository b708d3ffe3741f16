#include "libkestrel/module/CommonModuleStatDumper.h"

#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/module/ModuleData.h"
#include "libkestrel/statistics/CommonStatistics.h"
#include "libkestrel/statistics/StatisticsContainer.h"
#include "objweave/Binder.h"

namespace libkestrel {

void CommonModuleStatDumper::Data4Bind::setBind(objweave::Binder* binder, bool) {
  binder->bind("file", file, static_cast<const std::string*>(nullptr));
}

CommonModuleStatDumper::CommonModuleStatDumper(const Data4Bind& data) : data_(data) {}

void CommonModuleStatDumper::processImp(ModuleData* data) {
  if (data->statisticsContainer == nullptr) {
    // The data keeps no statistics: still write the file, as an empty
    // document, so whoever reads it sees that there was nothing to report.
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                   "no statistics container to dump into " << data_.file);
    CommonStatistics::dumpToFile(data_.file, Json::Value(Json::objectValue));
    return;
  }
  data->statisticsContainer->dumpToFile(data_.file);
}

}  // namespace libkestrel
