#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "algorithm/module/TextOutputColumns.h"
#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace aps {
class Operation;
class Spec;
}  // namespace aps

namespace objweave {
class Binder;
}

namespace algorithm {

// Writes the plan for one customer as a comma-separated UTF-8 text: a header
// of fixed Chinese column names and the spec names, then one row per placed
// piece (one per original id for a merged operation). Whole operations are
// written through their split pieces, a group piece through the members that
// belong to the operation being written, and each combination run once for
// every operation it makes.
//
// The customer's ids carry the original codes in "#"-parts; an id of another
// shape stops the run, because the customer's system cannot take the row.
// A value that would break the table (",", '"', CR or LF) is quoted, so every
// row keeps its columns; any other value is written as it is.
//
// The whole text is built before anything is written, so a failing run
// leaves no half file; the context is only read, so a later writer sees the
// plan as it was.
class LunMarOutput : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  struct Data4Bind {
    // Name of the text file under the data dumper's folder; required.
    std::string resultFile;

    void setBind(objweave::Binder* binder, bool decoding);
  };

  static const char* ClassName() { return "lunMarOutput"; }

  LunMarOutput() = default;
  explicit LunMarOutput(const Data4Bind& data) : data_(data) {}

  const Data4Bind& getData4Bind() const { return data_; }

  void processSpec(aps::ApsContext* context) override;
  bool writesResult() const override { return true; }

  // The rows of `placed` (schedule, resource, times, priority) written for
  // `described` (ids, code, product, specs).
  void format(const aps::Operation* placed, const aps::Operation* described, std::ostream& out,
              aps::ApsContext* context) const;
  // The six original-code columns of an id of 4 or 2 "#"-parts; throws
  // std::runtime_error for any other count.
  static std::string toOriginalCodes(const std::string& id);
  // One column per key: the value of the first spec of that name, empty when
  // none has it.
  static void formatSpecs(const std::vector<std::string>& keys, const std::vector<aps::Spec*>& specs,
                          std::ostream& out);

 private:
  Data4Bind data_;
};

}  // namespace algorithm
