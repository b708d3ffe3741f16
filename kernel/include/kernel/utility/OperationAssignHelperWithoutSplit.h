#pragma once

#include "kernel/utility/IOperationAssignHelper.h"

namespace aps {

// "withoutSplit": places an operation whole, exactly as the base helper does.
// Its post-process chain commits without making a split effective by
// default, because it places operations and not pieces.
class OperationAssignHelperWithoutSplit : public IOperationAssignHelper {
 public:
  OperationAssignHelperWithoutSplit();

  IOperationAssignHelper* clone() const override;
  // "postProcessors" (a list, or an object holding "strategies") and
  // "preProcess"; the post-process steps can bind this helper as "helper".
  void setBind(objweave::Binder* binder, bool decoding) override;
  bool isSplitHelper() const override { return false; }
};

}  // namespace aps
