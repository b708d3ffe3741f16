#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace algorithm {

// The kinds of demand and supply a fulfilment record names. Records keep the
// kind as text and accept any text: an unknown kind is the loader's to judge.
extern const char* const WORK_ORDER_DEMAND;
extern const char* const CUSTOMER_ORDER_DEMAND;
extern const char* const WORK_ORDER_SUPPLY;
extern const char* const PURCHASE_ORDER_SUPPLY;

// One element of the fulfilment file: what supplies a demand. Both halves
// are required; their ids are optional, and of the two keys that may carry
// an id ("operationId" and "id") the later one, "id", wins, because older
// files wrote one and newer ones the other.
struct Fulfillment {
  struct Demand {
    std::string type = WORK_ORDER_DEMAND;
    boost::shared_ptr<std::string> operationId;

    void setBind(objweave::Binder* binder, bool decoding);
  };

  struct Supply {
    boost::shared_ptr<boost::posix_time::ptime> time;
    boost::shared_ptr<std::string> operationId;
    std::string type = WORK_ORDER_SUPPLY;

    void setBind(objweave::Binder* binder, bool decoding);
  };

  Demand demand;
  Supply supply;

  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace algorithm
