/*
 * Binds a sort direction to the field "rule" as the word ASC or DESC, passing ascending along as
 * the default.
 */
#include "kernel/strategy/CompareStrategy.h"

#include "objweave/Binder.h"

namespace aps {

const char* CompareOrderEnum::enum_str_info[] = {"ASC", "DESC"};

void bindCompareOrder(objweave::Binder* binder, CompareOrderEnum::Type& order) {
  static const objweave::EnumHelper<CompareOrderEnum> kAscending(CompareOrderEnum::ASC);
  objweave::EnumHelper<CompareOrderEnum> word(order);
  binder->bind("rule", word, &kAscending);
  // Copies the word back, so a decoded value reaches the caller.
  order = word.getValue();
}

}  // namespace aps
