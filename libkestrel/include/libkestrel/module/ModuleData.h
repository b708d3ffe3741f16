#pragma once

#include <string>

namespace Json {
class Value;
}

namespace libkestrel {

class StatisticsContainer;

// The one object a whole pipeline run works on and changes in place. The
// framework only asks it for a summary and for dumps; the concrete data class
// decides what (if anything) those write, so the framework never needs to know
// what is being processed.
class ModuleData {
 public:
  ModuleData();
  virtual ~ModuleData();

  // Summary of the data; null when there is none.
  virtual Json::Value getBaiscInfoJson() const;
  // Detailed text dump into the file `path`.
  virtual void dumpDetailInfo(std::string path) const;
  // Debug dumps into the directory `dir` (which ends with "/").
  virtual void dump4Debug(std::string dir) const;
  // Called when the work of an outermost module (OutermostModule) has ended
  // without an exception, before its dumps: the data's chance to bring what
  // the module left back into a consistent state. Does nothing by default.
  virtual void settle();

  // Not owned. While a module runs it designates that module's own child
  // container; null means no statistics are kept.
  StatisticsContainer* statisticsContainer = nullptr;
  // Used as a plain prefix: names are appended without a separator, so a
  // non-empty directory ends with "/".
  std::string dumpDir;
};

}  // namespace libkestrel
