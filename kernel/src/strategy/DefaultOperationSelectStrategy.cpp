#include "kernel/strategy/DefaultOperationSelectStrategy.h"

#include <utility>

#include <json/value.h>

#include "objweave/Binder.h"

namespace aps {

DefaultOperationSelectStrategy::DefaultOperationSelectStrategy() = default;

DefaultOperationSelectStrategy::DefaultOperationSelectStrategy(boost::shared_ptr<DirectionEnum::Type> direction)
    : direction_(std::move(direction)) {}

DefaultOperationSelectStrategy::~DefaultOperationSelectStrategy() = default;

void DefaultOperationSelectStrategy::init(boost::shared_ptr<DirectionEnum::Type> direction) {
  direction_ = std::move(direction);
}

void DefaultOperationSelectStrategy::setBind(objweave::Binder* binder, bool) {
  static const Json::Value none(Json::arrayValue);
  binder->bindDynamicTypeImp("strategies", strategies, &none);
  binder->bind("inWorkOrder", inWorkOrder, &inWorkOrder);
  binder->bind("checkNeighbor", checkNeighbor, &checkNeighbor);
}

}  // namespace aps
