#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/IOperation.h"

namespace objweave {
class Binder;
}

namespace aps {

class AltInfo;

// A material an operation consumes, at a stocking point. It names the
// product by id only, so operations can be read before or without the
// product file. The optional settings stay unset when the input omits them:
// "no time constraint" and "no connection type" must not be confused with a
// zero duration or the first connection word.
class InputProduct {
 public:
  boost::shared_ptr<boost::posix_time::time_duration> minTimeConstraint;
  std::string productId;
  std::string stockingPointId;
  bool mainPart = true;
  boost::shared_ptr<AltInfo> altInfo;
  boost::shared_ptr<IOperation::ConnTypeEnum::Type> connType;

  // "productId" is required.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
