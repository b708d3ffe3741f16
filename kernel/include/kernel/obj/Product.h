#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace aps {

class ProductExtra;
class Spec;

// An item of the plant's master data: what a work order makes and what
// operations consume and produce. It is shared by the context's product
// list, the loader's foreign-key table and every work order of the product,
// so it never changes after binding. Its specs are sorted by name and key
// once, so every work order that merges them sees one order; the spec
// records live for the whole run and are shared by plain pointer.
class Product : public boost::enable_shared_from_this<Product> {
 public:
  struct TypeEnum {
    enum Type { SemiFinishedProduct = 0, FinishedProduct = 1, IntermediateProduct = 2, RawMaterial = 3 };
    static const char* enum_str_info[];
    static constexpr int enum_str_info_len = 4;
  };
  typedef TypeEnum::Type Type;

  std::string productId;
  std::string stockingPointId;
  std::string productCode;
  int priority = 0;
  Type type = TypeEnum::SemiFinishedProduct;
  // Always set after binding (an empty text when the input has none).
  boost::shared_ptr<std::string> productSeries;
  std::vector<Spec*> spec;
  boost::shared_ptr<ProductExtra> extra;

  // What foreign keys to a product write and look up.
  std::string getKeyStr() const { return productId; }

  // "productId" and "type" are required; "productName" is accepted and
  // dropped.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
