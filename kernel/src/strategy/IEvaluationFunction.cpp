#include "kernel/strategy/IEvaluationFunction.h"

namespace aps {

IEvaluationFunction::~IEvaluationFunction() = default;

void IEvaluationFunction::setBind(objweave::Binder*, bool) {}

}  // namespace aps
