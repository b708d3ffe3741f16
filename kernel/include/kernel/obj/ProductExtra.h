#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace objweave {
class Binder;
}

namespace aps {

// Commercial and cycle data of a product that only score functions read.
// It is all or nothing: a product either has none or a complete record,
// because a score computed from half of it would rank products silently
// wrong.
class ProductExtra {
 public:
  std::string creditRating;
  int creditRatingCoeffi = 0;
  double miniProductionCycle = 0.0;
  double standardProductionCycle = 0.0;
  boost::posix_time::time_duration baseResidenceTime{0, 0, 0};

  // Every key is required.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
