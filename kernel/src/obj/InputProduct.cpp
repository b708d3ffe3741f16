/*
 * Binds an input product's fields to a record and refuses a negative minimum gap when decoding.
 * The link type is held as a plain enum value but bound as an EnumHelper, so it is converted
 * before and after its bind.
 */
#include "kernel/obj/InputProduct.h"

#include <boost/make_shared.hpp>

#include "kernel/obj/AltInfo.h"
#include "kernel/obj/InputDuration.h"
#include "objweave/Binder.h"

namespace aps {

void InputProduct::setBind(objweave::Binder* binder, bool decoding) {
  static const bool kMain = true;
  binder->bind("productId", productId, nullptr);
  binder->bind("stockingPointId", stockingPointId, &stockingPointId);
  binder->bind("mainPart", mainPart, &kMain);
  binder->bind("altInfo", altInfo);
  binder->bind("minTimeConstraint", minTimeConstraint);
  if (decoding) refuseNegativeDuration("minTimeConstraint", minTimeConstraint);
  typedef objweave::EnumHelper<IOperation::ConnTypeEnum> ConnWord;
  boost::shared_ptr<ConnWord> word;
  if (connType) word = boost::make_shared<ConnWord>(*connType);
  binder->bind("connType", word);
  // With no word after the bind, connType keeps its value.
  if (word) connType = boost::make_shared<IOperation::ConnTypeEnum::Type>(word->getValue());
}

}  // namespace aps
