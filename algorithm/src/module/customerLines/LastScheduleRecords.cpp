/*
 * Stores with operations and their split pieces when and where they were last scheduled, so that
 * the information survives taking the placements down. It must therefore run while the placements
 * still exist. The process part of a placement supplies the times if there is one, otherwise the
 * whole placement does.
 */
#include "algorithm/module/LastScheduleRecords.h"

#include <set>
#include <string>
#include <unordered_set>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

namespace {

void addResourceIds(const aps::Schedule& schedule, std::set<std::string>& ids) {
  for (const aps::Resource* resource : schedule.getAssignedResources()) {
    if (resource) ids.insert(resource->resourceId);
  }
}

}  // namespace

void refreshLashScheduleInfo(const std::list<boost::shared_ptr<aps::Operation>>& operations, FedBackPieces fedBack) {
  typedef aps::IOperation::LastScheduleInfo Record;
  std::unordered_set<const aps::Operation*> done;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (!operation || !done.insert(operation.get()).second) continue;
    // Grows from piece to piece: with the first on M1 and the second on M2, the records hold {M1}
    // and {M1, M2}.
    std::set<std::string> used;
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (!piece) continue;
      // Under Kept, a fed back piece that is an original operation retains its earlier record and
      // adds nothing to used.
      if (fedBack == FedBackPieces::Kept && piece->hasTag("feedback") && piece->isOriginalOperation()) continue;
      const boost::shared_ptr<Record> record = boost::make_shared<Record>();
      if (const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule()) {
        addResourceIds(*schedule, used);
        const aps::WorkSchedule* process = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
        const aps::Schedule& timed = process ? static_cast<const aps::Schedule&>(*process) : *schedule;
        record->processStart = timed.beginTime();
        record->processEnd = timed.endTime();
        record->resourceIds = used;
      }
      piece->setLastScheduledInfo(record);
      // Piece and operation share one record object, and the last piece visited wins, even one
      // without a placement. The operation's times are thus those of that piece, not a span over
      // its pieces.
      operation->setLastScheduledInfo(record);
    }
    // True just when no piece wrote a record and none existed before. The fixed 1999 time then
    // stands for unknown, so readers find a record with valid times.
    if (!operation->getLastScheduledInfo()) {
      const boost::posix_time::ptime unknown(boost::gregorian::date(1999, 1, 1), boost::posix_time::time_duration(1, 1, 1));
      const boost::shared_ptr<Record> record = boost::make_shared<Record>();
      record->processStart = unknown;
      record->processEnd = unknown;
      operation->setLastScheduledInfo(record);
    }
  }
}

boost::shared_ptr<aps::IOperation::LastScheduleInfo> resourcesRecord(const aps::Schedule& schedule) {
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo> record =
      boost::make_shared<aps::IOperation::LastScheduleInfo>();
  // Resource ids are filled in here, while the times keep their default.
  addResourceIds(schedule, record->resourceIds);
  return record;
}

}  // namespace algorithm
