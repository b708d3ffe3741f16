#pragma once

#include <map>
#include <set>
#include <string>

#include <boost/date_time/gregorian/greg_date.hpp>

#include "algorithm/localOptimizer/validator/AdjustValidator.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "adjustableDateValidator": a planner's table of the days between which
// work on a resource may be moved. The table ("adjustableDatesFile", default
// "adjustableDates.json" in the input folder) maps a resource id to, for
// each from-day, the days work beginning then may move to. An operation is
// movable only when it is placed, not locked, and begins on a from-day of
// its main resource; a move passes when every operation keeps its begin
// day, or moves from its checkpoint's day to a to-day of that day on the
// resource it now stands on. Without a checkpoint or a placement an
// operation passes.
//
// With "checkDates" false every move passes and every placed, unlocked
// operation is movable, yet the file is still read, so a malformed one
// still ends the run. A missing file is logged at ERROR and leaves the
// table as it was; with "checkDates" on, an empty table makes nothing
// movable. Reading merges into the table (to-days of one from-day are the
// union of all lists given), so reading the same file again changes
// nothing. After `init` the table is only read.
class AdjustValidatorForAvailableDates : public AdjustValidator {
 public:
  typedef std::map<std::string, std::map<boost::gregorian::date, std::set<boost::gregorian::date>>> Table;

  AdjustValidatorForAvailableDates();
  ~AdjustValidatorForAvailableDates() override;

  // "adjustableDatesFile", "checkDates".
  void setBind(objweave::Binder* binder, bool decoding);

  // Throws objweave::ParseErrorException (file and key path) for a file
  // that exists but cannot be read or holds a bad record.
  void init(const aps::ApsContext* context) override;
  bool validate(const Parameter& parameter) const override;
  bool adjustable(const boost::shared_ptr<aps::Operation>& operation) const override;

  const Table& getTable() const { return table; }

 private:
  Table table;
  bool checkDates = true;
  std::string adjustableDatesFile;
};

}  // namespace algorithm
