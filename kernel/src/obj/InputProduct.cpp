#include "kernel/obj/InputProduct.h"

#include <boost/make_shared.hpp>

#include "kernel/obj/AltInfo.h"
#include "kernel/obj/InputDuration.h"
#include "objweave/Binder.h"

namespace aps {

// The optional members are bound under their key so that an error inside
// them names it; the binder's optional form adds no key of its own.
void InputProduct::setBind(objweave::Binder* binder, bool decoding) {
  static const bool kMain = true;
  binder->bind("productId", productId, nullptr);
  binder->bind("stockingPointId", stockingPointId, &stockingPointId);
  binder->bind("mainPart", mainPart, &kMain);
  objweave::bindUnderNode("altInfo", [&] { binder->bind("altInfo", altInfo); });
  objweave::bindUnderNode("minTimeConstraint", [&] { binder->bind("minTimeConstraint", minTimeConstraint); });
  if (decoding) refuseNegativeDuration("minTimeConstraint", minTimeConstraint);
  typedef objweave::EnumHelper<IOperation::ConnTypeEnum> ConnWord;
  boost::shared_ptr<ConnWord> word;
  if (connType) word = boost::make_shared<ConnWord>(*connType);
  objweave::bindUnderNode("connType", [&] { binder->bind("connType", word); });
  if (word) connType = boost::make_shared<IOperation::ConnTypeEnum::Type>(word->getValue());
}

}  // namespace aps
