#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace aps {

// One row of the transport table: how long material takes from one resource
// to another, optionally for one product only. "*" (and, for the product, an
// absent value) stands for every value; among the rows that match a question
// the smallest priority wins.
struct TransportationDuration {
  boost::shared_ptr<std::string> productId;
  std::string prevResourceId;
  std::string nextResourceId;
  boost::posix_time::time_duration dur;
  int priority = 0;

  void setBind(objweave::Binder* binder, bool isDecode);
};

}  // namespace aps
