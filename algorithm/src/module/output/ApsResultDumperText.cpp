// The result writer's two comma-separated text files.
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/TextOutputColumns.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/utility/DataDumper.h"
#include "kernel/utility/DelimitedText.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/AutoCreateDirFileStream.h"

namespace algorithm {

namespace {

using boost::posix_time::hours;
using boost::posix_time::ptime;

// Formats through a stream at its default precision, so a double keeps six significant digits and
// loses trailing zeros: 600.0 prints as 600, and 100.0 / 60.0 as 1.66667.
template <class T>
std::string number(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Pads month and day to two digits, as in 2024-03-05. The date must be a real calendar date;
// callers filter special values out first.
std::string dateText(const boost::gregorian::date& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", static_cast<int>(d.year()), static_cast<int>(d.month()),
                static_cast<int>(d.day()));
  return text;
}

// Each field is escaped on its own, so a separator inside a value cannot shift the columns after
// it. Nothing checks the number of fields: callers must pass them in the order of the header they
// wrote.
void writeRow(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out << split;
    out << aps::delimited::field(fields[i], split);
  }
  out << '\n';
}

// Minutes from the start of the half day that holds `t`.
double halfDayMinutes(const ptime& t) {
  // 43200 seconds are twelve hours, so 13:30 is 48600 s, leaves 5400 s and gives 90 minutes.
  // Midnight and noon both give 0.
  const long seconds = static_cast<long>(t.time_of_day().total_seconds());
  return static_cast<double>(seconds % 43200) / 60.0;
}

// Both dumps call this before opening their file, so a missing dumper throws without leaving an
// empty file behind.
std::string folderOf(const aps::ApsContext* context) {
  if (!context->dataDumper) {
    throw std::runtime_error(std::string(ApsResultDumper::ClassName()) +
                             ": the context has no data dumper; \"confLoader\" installs it and must run before "
                             "this module");
  }
  return context->dataDumper->directory();
}

void checkOpened(const libkestrel::AutoCreateDirFileStream& out, const std::string& path) {
  if (!out) {
    throw std::runtime_error(std::string(ApsResultDumper::ClassName()) + ": cannot write file [" + path + "]: " +
                             out.reason());
  }
}

void checkWritten(libkestrel::AutoCreateDirFileStream& out, const std::string& path) {
  // Closed before the test, so that a failure that only shows on closing is reported too. Nothing
  // can be written to the stream afterwards.
  out.close();
  if (out.fail()) {
    throw std::runtime_error(std::string(ApsResultDumper::ClassName()) + ": cannot write file [" + path + "]: " +
                             out.reason());
  }
}

// The resources of a placement in the context's order of resources, so rows
// do not depend on where objects happen to live in memory.
std::vector<aps::Resource*> inContextOrder(const aps::ApsContext* context, const std::set<aps::Resource*>& assigned) {
  std::vector<aps::Resource*> ordered;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (assigned.count(resource.get())) ordered.push_back(resource.get());
  }
  // These follow the listed ones. The inner scan compares pointers, not codes.
  for (aps::Resource* resource : assigned) {  // resources the context does not list
    bool listed = false;
    for (aps::Resource* known : ordered) listed = listed || known == resource;
    if (!listed) ordered.push_back(resource);
  }
  return ordered;
}

}  // namespace

void ApsResultDumper::dumpChangeInfo(aps::ApsContext* context) const {
  const std::string path = folderOf(context) + "/Change_info.csv";
  libkestrel::AutoCreateDirFileStream out(path);
  checkOpened(out, path);
  out << "Factory,Line,aps::Order,SOitem,OrderType,WhetherBackorder,Version,Date,Shift,StartTime,FinishTime,"
         "TimeType,aps::Product,FinishQuantity,Lead_time,Post_time,Level,Process_lead_time\n";
  for (aps::Operation* operation : context->getBacklogOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule) continue;
    // The qualified name calls the version of Schedule itself, without virtual dispatch.
    const std::set<aps::Resource*> assigned = schedule->Schedule::getAssignedResources();
    if (assigned.empty()) continue;
    const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
    // A missing order gives a null product, so the one check below covers both and the rows can
    // dereference the order.
    const boost::shared_ptr<aps::Product> product = order ? order->product : nullptr;
    if (!product) continue;
    const std::vector<aps::Resource*> resources = inContextOrder(context, assigned);
    for (const aps::WorkSchedule* piece : schedule->getWorkSchedules()) {
      std::string timeType;
      // Pieces are told apart by pointer identity with the schedule's setup and process pieces;
      // any other piece gets no row.
      if (piece == schedule->getSchedule(aps::ScheduleTypeEnum::setupSchedule)) {
        timeType = "Change";
      } else if (piece == schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)) {
        timeType = "Prod";
      } else {
        continue;
      }
      const ptime begin = piece->beginTime();
      const ptime end = piece->endTime();
      // The half-day walk needs finite times: with an end at positive infinity its loop would
      // never stop.
      if (begin.is_special() || end.is_special()) continue;
      for (const aps::Resource* resource : resources) {
        // Cuts the piece at every midnight and noon, starting from midnight of its first day. From
        // 10:00 to 02:00 the next day it gives three rows: day 600 to 720, night 0 to 720, and day
        // 0 to 120 under the next date.
        ptime boundary(begin.date());
        ptime cursor = begin;
        while (boundary < end) {
          if (cursor < boundary) cursor = boundary;
          boundary += hours(12);
          // False for a half day that is over before the piece begins: a 15:00 start writes
          // nothing for the morning.
          if (cursor < boundary) {
            // An end exactly on a boundary comes out as 0 and is written as 720, the end of the
            // half day it closes.
            const double finish = halfDayMinutes(boundary < end ? boundary : end);
            writeRow(out, {"Factory_" + operation->getId(), resource->resourceCode, order->saleOrderCode, "",
                           "Regular", "FALSE", "", dateText(cursor.date()),
                           cursor.time_of_day() < hours(12) ? "day" : "night", number(halfDayMinutes(cursor)),
                           number(finish == 0.0 ? 720.0 : finish), timeType, product->productCode,
                           number(operation->getQuantity()), "0", "0", "0", "0"});
            cursor = boundary;
          }
        }
      }
    }
  }
  checkWritten(out, path);
}

void ApsResultDumper::dumpOrderStatus(aps::ApsContext* context) const {
  const std::string path = folderOf(context) + "/Order_status.csv";
  // The last backlog operation without successors stands for its order.
  std::map<const aps::WorkOrder*, aps::Operation*> chosen;
  for (aps::Operation* operation : context->getBacklogOperations()) {
    // Only operations with no routing successor compete, and a later one overwrites an earlier one
    // of the same order.
    if (operation->getNext4Routing()) continue;
    const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
    if (order) chosen[order.get()] = operation;
  }
  libkestrel::AutoCreateDirFileStream out(path);
  checkOpened(out, path);
  out << "Factory,aps::Order,Order_Type,Whether_backorder,aps::Product,Order_Quantity,Delivery_Date,Status,Quantity,"
         "Finish_Date,Finish_shift\n";
  // Walks the context's list instead of the map, whose pointer keys would order the rows by memory
  // address. Orders without a chosen operation get no row.
  for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
    const auto found = chosen.find(order.get());
    if (found == chosen.end()) continue;
    const aps::Operation* operation = found->second;
    const boost::shared_ptr<aps::Product>& product = order->product;
    if (!product) continue;
    std::string status = "Backorder";
    // Stays in the row as 1990-01-01, next to "Backorder", when the operation has no schedule, no
    // assigned resource or no definite end.
    ptime finish(boost::gregorian::date(1990, 1, 1));
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (schedule && !schedule->Schedule::getAssignedResources().empty() && !schedule->endTime().is_special()) {
      finish = schedule->endTime();
      // The comparison is strict: finishing exactly at the due date counts as "Delayed".
      status = finish < order->dueDate ? "On Time" : "Delayed";
    }
    // A special due date leaves its cell empty, so the later columns keep their places.
    writeRow(out, {"Factory_" + operation->getId(), order->saleOrderCode, "Regular", "FALSE", product->productCode,
                   number(order->quantity), order->dueDate.is_special() ? "" : libkestrel::time2str(order->dueDate),
                   status, number(operation->getQuantity()), dateText(finish.date()),
                   finish.time_of_day() < hours(13) ? "night" : "day"});
  }
  checkWritten(out, path);
}

}  // namespace algorithm
