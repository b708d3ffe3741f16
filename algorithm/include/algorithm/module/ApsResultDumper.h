#pragma once

#include <string>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace Json {
class Value;
}

namespace objweave {
class Binder;
}

namespace aps {
class JsonSink;
}

namespace algorithm {

// Writes the plan of the context as the result file that planners and their
// systems read: per work order and plan unit the records of every top-level
// operation followed by its pieces, a block of key figures and the ids of
// the cancelled operations. An operation made by combination production is
// reported through the first combination record that holds it, each piece
// of the run as that operation's share of it, so every operation's records
// add up to its own quantity.
//
// The time bounds of every plan-unit operation and then of every
// combination run are refreshed before any record is built, so records
// never show windows a later module left stale; nothing else in the context
// changes. The document goes through the context's data dumper, which the
// configuration loader installs: without one, or when the file cannot be
// written, the module fails with the reason, so a run never ends as a
// success without its result file.
class ApsResultDumper : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  struct Data4Bind {
    // Name of the result file under the data dumper's folder; required.
    std::string resultFile;

    void setBind(objweave::Binder* binder, bool decoding);
  };

  static const char* ClassName() { return "resultDumper"; }

  ApsResultDumper() = default;
  explicit ApsResultDumper(const Data4Bind& data) : data_(data) {}

  const Data4Bind& getData4Bind() const { return data_; }

  void processSpec(aps::ApsContext* context) override;
  bool writesResult() const override { return true; }

  void dumpStardardResult(aps::ApsContext* context) const;
  // The value of the result's "operations" member (null without work
  // orders), written into `out` as the result file holds it. Reads the
  // context only: the time bounds the records show are as the context
  // has them, where the result file refreshes them first.
  static void writeOperations(const aps::ApsContext& context, aps::JsonSink& out);
  // Ids of the operations cancelled from top-level operations; never null.
  Json::Value getCancelledOperation(aps::ApsContext* context) const;
  // The key figures: demand, coverage, pieces, changeovers and the on-time
  // share of work orders. An operation counts as covered only when all its
  // quantity is placed on a resource, by its own pieces or, for a member of
  // a combination, by the run's.
  Json::Value getKpi(aps::ApsContext* context) const;

  // Two comma-separated files in the data dumper's folder that no step of a
  // chain writes today. "Change_info.csv": per resource, every setup and
  // process piece cut at 00:00 and 12:00, minutes counted within the half
  // day. "Order_status.csv": per work order (in the context's order) its
  // last operation without successors, on time, delayed or unplaced. A
  // field holding the separator, a quote or a line break is quoted, so a
  // code with a comma cannot shift the columns. Without a data dumper, or
  // when the file cannot be opened, they fail naming the module or the path.
  void dumpChangeInfo(aps::ApsContext* context) const;
  void dumpOrderStatus(aps::ApsContext* context) const;

 private:
  Data4Bind data_;
};

}  // namespace algorithm
