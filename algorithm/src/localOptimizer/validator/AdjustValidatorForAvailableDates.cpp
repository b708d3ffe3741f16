/*
 * Restricts on which days operations may be moved, using a table read from a JSON file in the
 * input folder. init fills the table, from resource to from-day to the permitted to-days.
 * adjustable asks before a move whether the current day is a from-day at all, and validate checks
 * after a move that the new day is listed for the old one. Both look at the begin date only, not
 * at the time of day.
 */
#include "algorithm/localOptimizer/validator/AdjustValidatorForAvailableDates.h"

#include <memory>
#include <vector>

#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

// Key: the day an operation is moved away from. Value: the days it may be moved to.
typedef std::map<boost::gregorian::date, std::set<boost::gregorian::date>> AvailableDaysOfResource;

// One record of the table file: a resource and its lists of from-days with
// their to-days.
struct ResourceAdjustableDates {
  std::string resourceId;
  std::vector<AvailableDaysOfResource> adjustableDates;

  void setBind(objweave::Binder* binder, bool) {
    static const std::vector<AvailableDaysOfResource> kNoDates;
    binder->bind("resourceId", resourceId, nullptr);
    binder->bind("adjustableDates", adjustableDates, &kNoDates);
  }
};

// The resource a placement stands on: its main candidate's record.
std::string availableDatesResourceOf(const aps::OperationSchedule& schedule) {
  // The returned text is the key into the table, so it has to match the resourceId written in the
  // file. The key string is used only when the candidate has no implementation record, and a
  // placement without a main candidate gives an empty key.
  const boost::shared_ptr<aps::CandidateResource>& main = schedule.mainResource();
  if (!main) return std::string();
  if (main->getImpl()) return main->getImpl()->resourceId;
  return main->getKeyStr();
}

}  // namespace

AdjustValidatorForAvailableDates::AdjustValidatorForAvailableDates() = default;

AdjustValidatorForAvailableDates::~AdjustValidatorForAvailableDates() = default;

void AdjustValidatorForAvailableDates::setBind(objweave::Binder* binder, bool) {
  static const std::string kFile = "adjustableDates.json";
  static const bool kCheck = true;
  binder->bind("adjustableDatesFile", adjustableDatesFile, &kFile);
  binder->bind("checkDates", checkDates, &kCheck);
}

void AdjustValidatorForAvailableDates::init(const aps::ApsContext* context) {
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / adjustableDatesFile;
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(path, error);
  if (error || !boost::filesystem::exists(status)) {
    // A missing file is logged, not thrown. The table then stays empty, and with checkDates on
    // adjustable refuses every operation.
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "资源可调整日期范围文件:" << path.string() << "文件没找到！");
    return;
  }
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(false);
  const std::unique_ptr<std::vector<ResourceAdjustableDates>> records(
      bind.decodeFile<std::vector<ResourceAdjustableDates>>(path.string()));
  for (const ResourceAdjustableDates& record : *records) {
    // Records for the same resource are merged: if one allows day 1 to day 2 and another day 1 to
    // day 3, day 1 ends up with both.
    AvailableDaysOfResource& days = table[record.resourceId];
    for (const AvailableDaysOfResource& entry : record.adjustableDates) {
      for (const auto& from : entry) days[from.first].insert(from.second.begin(), from.second.end());
    }
  }
}

// Example: a saved begin on day 3 at 08:00 moved to 20:00 the same day passes without a lookup;
// moved to day 5 it passes only if day 5 is listed under day 3. One failing operation rejects the
// whole list.
bool AdjustValidatorForAvailableDates::validate(const Parameter& parameter) const {
  if (!checkDates) return true;
  for (const boost::shared_ptr<aps::Operation>& operation : parameter) {
    const boost::shared_ptr<aps::OperationSchedule>& saved = operation->getOrignalSchedule();
    const boost::shared_ptr<aps::OperationSchedule>& current = operation->getSchedule();
    if (!saved || !current) continue;
    const boost::gregorian::date from = saved->beginTime().date();
    const boost::gregorian::date to = current->beginTime().date();
    if (from == to) continue;
    // Looked up by the resource of the current placement, not the saved one. A resource missing
    // from the table permits no change of day.
    const auto resource = table.find(availableDatesResourceOf(*current));
    if (resource == table.end()) return false;
    const auto fromDay = resource->second.find(from);
    if (fromDay == resource->second.end() || !fromDay->second.count(to)) return false;
  }
  return true;
}

bool AdjustValidatorForAvailableDates::adjustable(const boost::shared_ptr<aps::Operation>& operation) const {
  if (operation->getStatus() == aps::Operation::StatusEnum::locked) return false;
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule) return false;
  // The lock and the missing placement are refused above even when date checking is switched off.
  if (!checkDates) return true;
  if (table.empty()) return false;
  const auto resource = table.find(availableDatesResourceOf(*schedule));
  return resource != table.end() && resource->second.count(schedule->beginTime().date()) > 0;
}

}  // namespace algorithm
