// The data loader's duration steps: switch-over tables from the four
// switch-duration files, then the transport durations between resources.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/calculator/SwitchingTimeCalculatorForAddTools.h"
#include "algorithm/module/AddSwitch.h"
#include "algorithm/module/DataLoader.h"
#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/SwitchDurInfo.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

bool present(const std::string& path) {
  boost::system::error_code error;
  return boost::filesystem::exists(path, error);
}

// What the rows of a switch file are checked against: the loaded resources
// (each id with the group ids it is loaded under), their groups, and the
// loaded products.
struct SwitchRowTargets {
  std::map<std::string, std::set<std::string>> groupsOfResources;
  std::set<std::string> groups;
  std::set<std::string> products;
};

SwitchRowTargets switchRowTargets(const aps::ApsContext& context) {
  SwitchRowTargets targets;
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    targets.groupsOfResources[resource->resourceId].insert(resource->groupId);
    targets.groups.insert(resource->groupId);
  }
  for (const boost::shared_ptr<aps::Product>& product : context.products) {
    if (product) targets.products.insert(product->productId);
  }
  return targets;
}

// The product ids a row's sides name that no loaded product has; only
// product rows name products, and a wildcard names none.
template <class T>
std::string unknownProducts(const T&, const SwitchRowTargets&) {
  return std::string();
}

std::string unknownProducts(const aps::SwitchDurInfo<aps::Switch4Product>& record, const SwitchRowTargets& targets) {
  std::string named;
  const auto check = [&](const char* side, const std::string& id) {
    if (!aps::WILDCARDS.count(id) && !targets.products.count(id)) named += std::string(" ") + side + ":[" + id + "]";
  };
  check("prev.productId", record.prev.productId);
  check("next.productId", record.next.productId);
  return named;
}

// A row reaches a table only through a group and a loaded resource and, for
// a product row, matches only schedules of loaded products; any other row is
// dropped by the filing. One WARN line per such row says why: no group, the
// ids that no file holds, or, for a loaded resource under another group, the
// groups it is loaded under (a resource's "groupId" and the rows' group have
// drifted apart, and the resource quietly loses its changeovers).
template <class T>
void warnRowsThatReachNothing(const std::string& path, const std::vector<boost::shared_ptr<T>>& records,
                              const SwitchRowTargets& targets) {
  for (std::size_t index = 0; index < records.size(); ++index) {
    const boost::shared_ptr<T>& record = records[index];
    if (!record) continue;
    if (!record->resourceGroupId) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     path << "[" << index << "] resourceGroupId not given, the row is never used!");
      continue;
    }
    const std::string* group =
        *record->resourceGroupId != aps::SWITCH_MATCH_ALL ? record->resourceGroupId.get() : nullptr;
    std::string resources;
    if (group && !targets.groups.count(*group)) resources = " resourceGroupId:[" + *group + "]";
    if (record->resourceId != aps::SWITCH_MATCH_ALL) {
      const auto loaded = targets.groupsOfResources.find(record->resourceId);
      if (loaded == targets.groupsOfResources.end()) {
        resources += " resourceId:[" + record->resourceId + "]";
      } else if (group && !loaded->second.count(*group)) {
        std::string held;
        for (const std::string& each : loaded->second) held += (held.empty() ? "[" : ", [") + each + "]";
        LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                       path << "[" << index << "] resourceGroupId:[" << *group << "] resourceId:["
                            << record->resourceId << "]: the resource's groupId in the resource file is " << held
                            << ", the row applies to no resource!");
        continue;
      }
    }
    const std::string products = unknownProducts(*record, targets);
    if (resources.empty() && products.empty()) continue;
    std::string named;
    if (!resources.empty()) named += resources + " not found in the resource file,";
    if (!products.empty()) named += products + " not found in the product file,";
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), path << "[" << index << "]" << named << " the row is never used!");
  }
}

// Switch files are decoded strictly: a misspelt key in a switch-over would
// silently change durations on the shop floor, so it stops the load.
template <class T>
bool fileSwitches(const std::string& path, SwitchTables& tables, const SwitchRowTargets& targets) {
  if (!present(path)) return false;
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(false);
  std::unique_ptr<std::vector<boost::shared_ptr<T>>> records(
      bind.decodeFile<std::vector<boost::shared_ptr<T>>>(path));
  warnRowsThatReachNothing(path, *records, targets);
  addSwitch(*records, tables);
  return true;
}

// A transport row between resources that the resource file does not hold
// never answers a question; one WARN line per such row names it.
void warnUnknownTransportResources(const std::string& path, const std::vector<aps::TransportationDuration*>& rows,
                                   const aps::ApsContext& context) {
  std::set<std::string> loaded;
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) loaded.insert(resource->resourceId);
  // "*" stands for every resource in the transport table.
  const auto unknown = [&](const std::string& id) { return id != "*" && !loaded.count(id); };
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const aps::TransportationDuration* row = rows[index];
    if (!row) continue;
    std::string named;
    if (unknown(row->prevResourceId)) named += " prevResourceId:[" + row->prevResourceId + "]";
    if (unknown(row->nextResourceId)) named += " nextResourceId:[" + row->nextResourceId + "]";
    if (named.empty()) continue;
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                   path << "[" << index << "]" << named << " not found in the resource file, the row is never used!");
  }
}

// The transport manager only points at its rows; the loader keeps the rows
// it installed and frees them once newer rows have replaced them there.
class InstalledTransportRows {
 public:
  void install(std::unique_ptr<std::vector<aps::TransportationDuration*>> rows) {
    std::vector<std::unique_ptr<aps::TransportationDuration>> owned;
    owned.reserve(rows->size());
    for (aps::TransportationDuration* row : *rows) owned.emplace_back(row);
    std::lock_guard<std::mutex> lock(mutex_);
    aps::TransportationDurMgr::instance().updateTransportations(*rows);
    rows_.swap(owned);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<aps::TransportationDuration>> rows_;
};

InstalledTransportRows& installedTransportRows() {
  static InstalledTransportRows rows;
  return rows;
}

}  // namespace

void DataLoader::loadSwitchDurInfo(aps::ApsContext* context) const {
  SwitchTables tables(context->noSwitchIfSameProduct);
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    tables.addTable(resource->groupId, resource->resourceId);
  }

  const SwitchRowTargets targets = switchRowTargets(*context);
  fileSwitches<aps::SwitchDurInfo<aps::Switch4Product>>(pathOf(data_->switchDurForProductFileName), tables, targets);
  fileSwitches<aps::SwitchDurInfo<aps::Switch4Tool>>(pathOf(data_->switchDurForToolFileName), tables, targets);
  fileSwitches<aps::SwitchDurInfo<aps::Switch4Spec>>(pathOf(data_->switchDurForSpecFileName), tables, targets);
  if (fileSwitches<aps::SwitchDurInfoForSpecV2>(pathOf(data_->switchDurForUnionSpecFileName), tables, targets)) {
    // Union-spec records answer only through this calculator; it wraps the
    // installed one, and a second load wraps again, as the tables stack.
    // Without "confLoader" nothing is installed yet: the product and
    // union-spec answers then stand alone.
    aps::CalculatorMgr& calculators = aps::CalculatorMgr::instance();
    SwitchingTimeCalculatorForAddTools::Calculators wrapped;
    if (calculators.switchingTimeCalculator) wrapped.push_back(calculators.switchingTimeCalculator);
    calculators.switchingTimeCalculator = boost::make_shared<SwitchingTimeCalculatorForAddTools>(wrapped);
  }

  if (!tables.empty()) {
    std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
    for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
      resources[resource->resourceId] = resource;
    }
    for (const auto& group : tables.holders()) {
      for (const auto& entry : group.second) {
        if (!entry.second->isValid()) continue;
        const auto resource = resources.find(entry.first);
        if (resource != resources.end()) resource->second->switchDur = entry.second;
      }
    }
  }

  // A holder shared by several resources is sorted once.
  std::set<const aps::SwitchDur*> sorted;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (context->noSwitchIfSameProduct && !resource->switchDur) {
      resource->switchDur = boost::make_shared<aps::SwitchDur>(context->noSwitchIfSameProduct);
    }
    // The calculators search exact product records by key.
    if (resource->switchDur && sorted.insert(resource->switchDur.get()).second) {
      std::vector<boost::shared_ptr<aps::SwitchDur::ProductRecord>>& exact = resource->switchDur->productSwitchDurs;
      std::stable_sort(exact.begin(), exact.end(), aps::SwitchDur::SwitchWrapper());
    }
  }
}

void DataLoader::loadTransportationDur(const aps::ApsContext* context) const {
  const std::string path = pathOf(data_->transportationDurationFileName);
  if (!present(path)) return;
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<std::vector<aps::TransportationDuration*>> rows(
      bind.decodeFile<std::vector<aps::TransportationDuration*>>(path));
  if (context) warnUnknownTransportResources(path, *rows, *context);
  installedTransportRows().install(std::move(rows));
}

}  // namespace algorithm
