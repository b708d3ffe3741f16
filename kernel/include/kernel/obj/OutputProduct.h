#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace aps {

// A product an operation makes, at a stocking point; named by id only, like
// an input line. An unset time constraint means none, not zero.
class OutputProduct {
 public:
  boost::shared_ptr<boost::posix_time::time_duration> minTimeConstraint;
  std::string productId;
  std::string stockingPointId;
  bool mainProduct = true;

  // "productId" is required.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
