/*
 * Prepares a context for scheduling with split operations and product time windows. setBind
 * creates the switching calculator, the pre-split step and the assign helper, so it must run
 * before processSpec, which dereferences the first two. processSpec then reads the windows,
 * initialises calculator and pre-split from the context, gives operations with a windowed product
 * an additional dummy candidate, and finally hands the helper to the context.
 */
#include "algorithm/module/DataLoaderQuexal.h"

#include <memory>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <json/writer.h>

#include "algorithm/calculator/SwitchingTimeCalculatorForAddTools.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForMaximizeProduct.h"
#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/strategy/PostProcessForSchedule.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "libkestrel/json/JsonHelpers.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"

namespace algorithm {

void DataLoaderQuexal::ProductTimeRange::setBind(objweave::Binder* binder, bool) {
  binder->bind("productCode", productCode, nullptr);
  binder->bind("beginTime", beginTime, nullptr);
  binder->bind("endTime", endTime, nullptr);
}

DataLoaderQuexal::DataLoaderQuexal() = default;
DataLoaderQuexal::~DataLoaderQuexal() = default;

void DataLoaderQuexal::setBind(objweave::Binder* binder, bool decoding) {
  static const std::string kSpecFileName = "specScheduleTimeRange.json";
  const boost::shared_ptr<SwitchingTimeCalculatorForMaximizeProduct> made =
      boost::make_shared<SwitchingTimeCalculatorForMaximizeProduct>();
  binder->bind("specFileName", specFileName, &kSpecFileName);
  // The calculator binds its own settings on the same binder, so its keys sit beside specFileName
  // and must not clash with it.
  made->setBind(binder, decoding);
  calculator = made;

  // The post-processing steps are listed as shift split, CIP split, then makeEffective. The
  // literal is parsed and written out again because createObj is given the configuration as text.
  const Json::Value chain = libkestrel::Str2Json(
      "{\"postProcessors\":{\"strategies\":[{\"splitByShift\":{}},{\"splitByCIP\":{}},{\"makeEffective\":{}}]}}");
  const boost::shared_ptr<aps::PostProcessForSchedule> post =
      aps::RegistersManager::createObj<boost::shared_ptr<aps::PostProcessForSchedule>>(
          aps::RegistersKey::POST_PROCESS, Json::StyledWriter().write(chain));
  preSplit = boost::make_shared<PreSplitForQuexal>();
  // The helper is given the very preSplit object that processSpec initialises later, so both work
  // with one state.
  assignHelper = boost::make_shared<aps::OperationAssignHelperWithSplit>(preSplit, post);
}

// Reading the windows first means that an exception there leaves the context and the global
// calculator untouched. The pre-split is initialised before the dummies are added, and so meets
// the operations with their real candidates.
void DataLoaderQuexal::processSpec(aps::ApsContext* context) {
  const Windows windows = readSpecScheduleTimeRange(context);
  initSwitchCalculator(context);
  preSplit->init(context);
  addDummyCandidates(context, windows);
  context->assignHelper = assignHelper;
}

DataLoaderQuexal::Windows DataLoaderQuexal::readSpecScheduleTimeRange(const aps::ApsContext* context) const {
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / specFileName;
  boost::system::error_code error;
  // No file means no windows, and addDummyCandidates then returns at once.
  if (!boost::filesystem::exists(path, error)) return {};

  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  const std::unique_ptr<std::vector<ProductTimeRange>> records(
      bind.decodeFile<std::vector<ProductTimeRange>>(path.string()));
  Windows windows;
  for (const ProductTimeRange& record : *records) {
    windows.emplace(record.productCode, std::make_pair(record.beginTime, record.endTime));
  }
  return windows;
}

void DataLoaderQuexal::addDummyCandidates(aps::ApsContext* context, const Windows& windows) const {
  if (windows.empty()) return;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (!operation) continue;
    const boost::shared_ptr<aps::Product> product = operation->getWorkOrderProduct();
    if (!product) continue;
    const auto window = windows.find(product->productCode);
    // Operations without a main candidate get no dummy either. Otherwise, a window from 08:00 to
    // 16:00 for product P gives each operation of P a dummy resource with that range, beside its
    // existing candidates.
    if (window == windows.end() || operation->getMainCandidateResources().empty()) continue;
    aps::TimeRange range;
    range.begin = window->second.first;
    range.end = window->second.second;
    const boost::shared_ptr<aps::CandidateResource> dummy =
        aps::Resource::genDummyResource(context, range, operation.get());
    operation->getCandidateResource().push_back(dummy);
    // Has to follow the push, so that the refresh works on a list that includes the dummy.
    operation->refresh();
  }
}

void DataLoaderQuexal::initSwitchCalculator(aps::ApsContext* context) const {
  calculator->init(context);
  // This replaces the calculator of the whole process, not just of this context. The inner
  // calculator is initialised first, so the wrapper is never installed around an unprepared one.
  aps::CalculatorMgr::instance().switchingTimeCalculator = boost::make_shared<SwitchingTimeCalculatorForAddTools>(
      SwitchingTimeCalculatorForAddTools::Calculators{calculator});
}

}  // namespace algorithm
