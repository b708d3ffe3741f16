#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Resource-selection rules that look at the operation's routing neighbours:
// work that flows on along one line, or with little transport and waiting
// between steps, needs no handling between lines.

// "sameLineFirst": on how many sides (before, after) a placed routing
// neighbour already stands on the candidate resource's line: 0, 1 or 2.
class ResourceCompareBySameLineFirst : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "compareByTransport": minus the gap, in whole seconds, that the previous
// routing steps leave before the candidate (for a piece of a combination
// run, the gap of every piece of the run's previous steps). With "tag", only
// operations carrying it are valued; others get 0.0.
class ResourceCompareByTransport : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<std::string> tag;
};

}  // namespace algorithm
