#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
struct OperationCompareParameter;
}

namespace algorithm {

// "exprComparator": hands the whole comparison to a strategy that a plant's
// own expression library makes, so sites can order operations by rules this
// library does not know. The library is "exprBridge.so" in the working
// directory, opened by the process-wide library manager the first time a
// configuration names this rule (never when this library loads), by its
// absolute path, so the dynamic loader never looks for it in system folders.
// Its data symbol "createStrategy" holds the function that makes the
// delegate; every object gets a delegate of its own, made when its settings
// are read, which receives the settings and every comparison unchanged.
// Writing the settings out asks the delegate in use and keeps it. The order
// of this object itself stays ascending: "rule" reaches only the delegate.
//
// A missing library, a missing symbol, a null function pointer or a null
// delegate fail the creation with an error naming the library's path, so a
// bad site setup stops the run before any operation is placed.
class OperationExprComparator : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  typedef aps::CompareStrategy<aps::OperationCompareParameter> Strategy;
  typedef boost::shared_ptr<Strategy> (*CreateStrategy)();

  static const char* const kLibraryName;  // "exprBridge"
  static const char* const kSymbol;       // "createStrategy"

  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  const boost::shared_ptr<Strategy>& getDelegate() const { return delegate_; }

 private:
  static boost::shared_ptr<Strategy> makeDelegate();

  boost::shared_ptr<Strategy> delegate_;
};

}  // namespace algorithm
