// A stand-in for a site's expression library, built as "exprBridge.so" in
// three forms: EXPR_BRIDGE_WORKS exports a "createStrategy" that makes an
// ordering by operation priority with a key of its own ("invert"),
// EXPR_BRIDGE_NULL exports the symbol holding a null pointer, and neither
// exports no such symbol at all.
#include <boost/config.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/strategy/CompareStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "objweave/Binder.h"

namespace exprbridge {

typedef aps::CompareStrategy<aps::OperationCompareParameter> Strategy;
typedef boost::shared_ptr<Strategy> (*CreateStrategy)();

class PriorityExpression : public Strategy {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override {
    const int first = parameter.first->getPriority();
    const int second = parameter.second->getPriority();
    return invert ? second < first : first < second;
  }
  void setBind(objweave::Binder* binder, bool decoding) override {
    binder->bind("invert", invert, &invert);
    Strategy::setBind(binder, decoding);
  }

  bool invert = false;
};

boost::shared_ptr<Strategy> make() { return boost::make_shared<PriorityExpression>(); }

}  // namespace exprbridge

#if defined(EXPR_BRIDGE_WORKS)
BOOST_SYMBOL_EXPORT exprbridge::CreateStrategy createStrategy = &exprbridge::make;
#elif defined(EXPR_BRIDGE_NULL)
BOOST_SYMBOL_EXPORT exprbridge::CreateStrategy createStrategy = nullptr;
#else
BOOST_SYMBOL_EXPORT exprbridge::CreateStrategy makeStrategy = &exprbridge::make;
#endif
