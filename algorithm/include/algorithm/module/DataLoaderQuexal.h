#pragma once

#include <map>
#include <string>
#include <utility>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace aps {
class OperationAssignHelperWithSplit;
}

namespace objweave {
class Binder;
}

namespace algorithm {

class PreSplitForQuexal;
class SwitchingTimeCalculatorForMaximizeProduct;

// "dataLoaderQuexal": prepares a run of the Quexal line after the standard
// data loader. Products that may only be made within a daily window
// ("specScheduleTimeRange.json" in the input folder) give each of their
// operations one more candidate, last in its list: a dummy resource of its
// own that is open only in that window. The switch-overs become the
// stock-up calculator's ("maximizeProductionFile") under the add-tools
// calculator, and the context's assign helper a splitting one that groups
// with "QuexalPreSplit" and then splits by shift and by clean-in-place.
//
// The files are read before candidates or helper change, so a bad one
// (malformed, not a list, a missing or, in the strict files, unknown key)
// stops the step with the parse error of its file and leaves every
// operation's candidates as they were. A missing time-range file only means
// no windows. An operation without a work order, product or main candidate
// gets no window: there is nothing to match it by, or nothing a dummy could
// serve beside.
class DataLoaderQuexal : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  // One record of the time-range file; other keys are ignored.
  struct ProductTimeRange {
    std::string productCode;
    boost::posix_time::time_duration beginTime;
    boost::posix_time::time_duration endTime;

    void setBind(objweave::Binder* binder, bool decoding);
  };
  // Product code to window; of two records for a code the first wins.
  typedef std::map<std::string, std::pair<boost::posix_time::time_duration, boost::posix_time::time_duration>>
      Windows;

  static const char* ClassName() { return "dataLoaderQuexal"; }

  DataLoaderQuexal();
  ~DataLoaderQuexal() override;

  // "specFileName" and the calculator's "maximizeProductionFile"; each
  // binding makes a new calculator, pre-split and assign helper.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // The windows of the file; empty without a file.
  Windows readSpecScheduleTimeRange(const aps::ApsContext* context) const;
  void addDummyCandidates(aps::ApsContext* context, const Windows& windows) const;
  // Reads the calculator's file and installs the calculator process-wide.
  void initSwitchCalculator(aps::ApsContext* context) const;

  const std::string& getSpecFileName() const { return specFileName; }
  const boost::shared_ptr<SwitchingTimeCalculatorForMaximizeProduct>& getCalculator() const { return calculator; }
  const boost::shared_ptr<aps::OperationAssignHelperWithSplit>& getAssignHelper() const { return assignHelper; }

 private:
  std::string specFileName;
  boost::shared_ptr<SwitchingTimeCalculatorForMaximizeProduct> calculator;
  boost::shared_ptr<PreSplitForQuexal> preSplit;
  boost::shared_ptr<aps::OperationAssignHelperWithSplit> assignHelper;
};

}  // namespace algorithm
