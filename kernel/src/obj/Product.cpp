/*
 * Binds a product's fields by key, then sorts its specs and makes sure productSeries points to a
 * string.
 */
#include "kernel/obj/Product.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "kernel/obj/ProductExtra.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecList.h"
#include "objweave/Binder.h"

namespace aps {

const char* Product::TypeEnum::enum_str_info[] = {"SemiFinishedProduct", "FinishedProduct", "IntermediateProduct",
                                                  "RawMaterial"};

void Product::setBind(objweave::Binder* binder, bool) {
  binder->bind("productId", productId, nullptr);
  binder->bind("priority", priority, &priority);
  binder->bind("productCode", productCode, &productCode);
  std::string productName;
  binder->bind("productName", productName, &productName);
  binder->bind("productSeries", productSeries);
  binder->bind("stockingPointId", stockingPointId, &stockingPointId);
  // The helper starts from the current type and carries it as a word; the result is copied back
  // after binding.
  objweave::EnumHelper<TypeEnum> typeWord(type);
  binder->bind("type", typeWord, nullptr);
  type = typeWord.getValue();
  binder->bind("extra", extra);
  bindSpecList(binder, "spec", spec);
  // A stable sort leaves specs with equal keys in their bound order.
  std::stable_sort(spec.begin(), spec.end(), SpecKey::Comparator());
  // Runs after the bind, which may leave the pointer null.
  if (!productSeries) productSeries = boost::make_shared<std::string>();
}

}  // namespace aps
