#pragma once

#include <string>

namespace objweave {
class Binder;
}

namespace kernel {

// One record of the fulfilment file: an operation that supplies material to
// another, and whether that link is virtual (kept for material accounting
// only, so it sets no timing rule between the two).
struct Fulfillment {
  struct Demand {
    std::string operationId;
    void setBind(objweave::Binder* binder, bool isDecode);
  };
  struct Supply {
    std::string operationId;
    void setBind(objweave::Binder* binder, bool isDecode);
  };

  Demand demand;
  Supply supply;
  bool isVirtual = false;

  void setBind(objweave::Binder* binder, bool isDecode);
};

}  // namespace kernel
