#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace objweave {
class Binder;
}

namespace aps {
class ApsContext;
class Spec;
}  // namespace aps

namespace algorithm {

// The dated switch-overs of a batch stock-up: while a plant builds stock of
// some products it plans a fixed change-over in front of every work order
// whose specs match a record, on the resources and the days the record
// names. The records come from one file of the input folder, read by init;
// a missing file is logged and leaves the calculator silent, a malformed one
// stops the loader. Naming a resource gives it an (empty) switch-over table
// if it has none, because only resources with a table ask a calculator at
// all; all such resources share one table.
//
// Of several records of a resource the one filed last is asked first, so a
// later record in the file overrides an earlier one. Two pieces of one split
// operation never get a change-over between them. The answer puts the
// duration on the previous side and zero on the next, or is empty when no
// record applies, when the next operation has no work order, or when the two
// neighbours stand on different main resources. getSwitchTime only reads,
// so placement threads may ask at once after init.
class SwitchingTimeCalculatorForMaximizeProduct : public aps::ISwitchingTimeCalculator {
 public:
  // One record of the stock-up file; every key but "priority" is required
  // and any other key is refused. Priority and change type are kept for the
  // planner's records; they decide nothing here.
  struct MaxProductionSwitchInfo {
    std::vector<boost::shared_ptr<aps::Spec>> specs;
    int priority = 0;
    std::set<std::string> resourceIds;
    std::string changeType;
    boost::posix_time::time_duration changeDur{0, 0, 0};
    boost::gregorian::date beginDate{boost::gregorian::not_a_date_time};
    boost::gregorian::date endDate{boost::gregorian::not_a_date_time};

    void setBind(objweave::Binder* binder, bool decoding);
  };
  typedef boost::shared_ptr<MaxProductionSwitchInfo> Record;

  SwitchingTimeCalculatorForMaximizeProduct();
  ~SwitchingTimeCalculatorForMaximizeProduct() override;

  // "maximizeProductionFile", default "maximizeProduction.json".
  void setBind(objweave::Binder* binder, bool decoding);

  // Reads the file from the context's input folder and files its records.
  void init(aps::ApsContext* context) override;

  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;

  const std::string& getFileName() const { return fileName_; }
  // The records of a resource, the one asked first in front; empty for a
  // resource no record names.
  std::vector<Record> recordsOf(const std::string& resourceId) const;

 private:
  // Per resource id, in file order; asked from the back.
  std::unordered_map<std::string, std::vector<Record>> records_;
  std::string fileName_;
};

}  // namespace algorithm
