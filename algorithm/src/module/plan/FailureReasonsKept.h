#pragma once

#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// The failure reasons of every backlog operation and of its movable pieces,
// as they stand when it is made: a step that tries a re-plan and undoes it
// gives them back, since the re-plan rewrote them for a plan that is gone
// (a resource out of service, a time it found none). O(pieces) to make and
// to give back.
class FailureReasonsKept {
 public:
  explicit FailureReasonsKept(const aps::ApsContext& context);

  void giveBack() const;

 private:
  std::vector<std::pair<boost::shared_ptr<aps::Operation>, Json::Value>> reasons_;
};

}  // namespace algorithm
