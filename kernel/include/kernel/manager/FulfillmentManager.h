#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "kernel/utility/Singleton.h"

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace kernel {

// Remembers which supply-demand links of the fulfilment file are virtual, so
// that the operation model, usability rules and comparators can leave a
// virtual link out of their timing rules. Loading also looks for cycles of
// non-virtual links, which could never be planned, and reports each one once
// in the log; a cycle is no error. The check always ends: a walk never enters
// an id that already lies on its path, and looks only inside the group of ids
// that can reach each other. Links are only ever added (a second file adds to
// the first) and the first flag of a link wins. Questions read without a lock
// and may come from worker threads, because loading happens on the pipeline
// thread before placements start.
class FulfillmentManager : public aps::Singleton<FulfillmentManager> {
 public:
  FulfillmentManager();
  virtual ~FulfillmentManager();

  FulfillmentManager(const FulfillmentManager&) = delete;
  FulfillmentManager& operator=(const FulfillmentManager&) = delete;

  // Loads the links of `file`; a missing file loads nothing. Decoding errors
  // leave as objweave::ParseErrorException whose key path starts with the
  // file, and store nothing of the file.
  void init(const aps::ApsContext* context, boost::filesystem::path file);

  // The flag of the link from `supplyId` to `demandId`; false when there is
  // none (links have a direction).
  bool isVirtual(const std::string& supplyId, const std::string& demandId) const;
  // Whether any operation that stands for `supply` has a virtual link to any
  // that stands for `demand`.
  bool isVirtual(const aps::Operation* supply, const aps::Operation* demand) const;
  // The flag of the link between the operations the two were split from.
  bool getIsVirtual(const aps::Operation* supply, const aps::Operation* demand) const;
  // The operations that stand for `op` in link questions: the members of the
  // group or combination it belongs to, else `op` alone.
  std::vector<const aps::Operation*> getGroupOperations(const aps::Operation* op) const;

 private:
  using LinkKey = std::pair<std::string, std::string>;
  using Graph = std::map<std::string, std::set<std::string>>;
  struct Walk;

  void checkCircle(const std::string& start, const std::string& current, const Graph& graph, const std::string& path,
                   Walk& walk) const;

  std::map<LinkKey, bool> virtualLinks;
};

}  // namespace kernel
