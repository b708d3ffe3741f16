#include "algorithm/module/PlanCancellationModule.h"

#include <memory>
#include <set>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/module/GreedySolver.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "module/plan/FrozenWork.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

const char* const kCanceledOperationsFileKey = "canceledOperationsFile";
const char* const kCanceledOperationsFileName = "operationsNeedCancelled.json";

// The split pieces of the context's operations, in context order and each
// parent's split order, that `wanted` accepts.
template <class Wanted>
PlanCancellationModule::Operations cancellableSplitPieces(const aps::ApsContext& context, Wanted wanted) {
  PlanCancellationModule::Operations pieces;
  for (const aps::Operation* parent : context.getOperations()) {
    for (const boost::shared_ptr<aps::Operation>& piece : parent->getSplittedOperations()) {
      if (piece && wanted(*piece)) pieces.push_back(piece);
    }
  }
  return pieces;
}

}  // namespace

void PlanCancellationModule::setBind(objweave::Binder* binder, bool decoding) {
  const bool absent = decoding && binder->decodesNothingAt(kCanceledOperationsFileKey);
  binder->bind(kCanceledOperationsFileKey, canceledOperationsFile);
  if (absent) canceledOperationsFile = boost::make_shared<std::string>(kCanceledOperationsFileName);
}

void PlanCancellationModule::processSpec(aps::ApsContext* context) {
  context->clearSubOperations();
  cancelOperations(context, getCanceledOperations(context));
}

PlanCancellationModule::Operations PlanCancellationModule::getCanceledOperations(aps::ApsContext* context) const {
  std::vector<aps::Operation*> frozenPieces;
  GreedySolver::movableSubOperations(*context, &frozenPieces);
  const std::set<const aps::Operation*> frozen(frozenPieces.begin(), frozenPieces.end());
  const auto movable = [&frozen](const aps::Operation& piece) { return !frozen.count(&piece); };
  if (!canceledOperationsFile) return cancellableSplitPieces(*context, movable);
  const std::string path = (boost::filesystem::path(context->inputFolder) / *canceledOperationsFile).string();
  // Any trouble but absence (a folder that may not be read) is thrown.
  if (!boost::filesystem::exists(path)) return cancellableSplitPieces(*context, movable);

  objweave::JsonBind bind;
  const std::unique_ptr<std::vector<std::string>> listed(bind.decodeFile<std::vector<std::string>>(path));
  const std::set<std::string> ids(listed->begin(), listed->end());
  // A piece the file names is cancelled, frozen or not: a planner cancels
  // exactly the pieces frozen in the plan it saved.
  return cancellableSplitPieces(*context, [&](const aps::Operation& piece) { return ids.count(piece.getId()) != 0; });
}

void PlanCancellationModule::cancelOperations(aps::ApsContext* context, const Operations& operations) const {
  const FrozenWork frozen(*context);
  for (const boost::shared_ptr<aps::Operation>& piece : operations) {
    if (frozen.isFrozen(*piece)) releaseFrozen(*context, *piece);
    // Held: unassigning detaches the placement from the piece.
    if (const boost::shared_ptr<aps::OperationSchedule> placement = piece->getSchedule()) {
      placement->setUnAssigned(true);
    }
  }
  retriveOperations(context, operations);
}

void PlanCancellationModule::retriveOperations(aps::ApsContext* context, const Operations& operations) const {
  std::set<std::string> ids;
  for (const boost::shared_ptr<aps::Operation>& piece : operations) ids.insert(piece->getId());
  for (aps::Operation* parent : context->getOperations()) {
    // Collected first: every retrieval changes the parent's split list.
    std::vector<boost::shared_ptr<aps::Operation>> taken;
    for (const boost::shared_ptr<aps::Operation>& piece : parent->getSplittedOperations()) {
      if (piece && ids.count(piece->getId())) taken.push_back(piece);
    }
    // The parent records a piece that came from the input as cancelled.
    for (const boost::shared_ptr<aps::Operation>& piece : taken) parent->retrieveOperation(piece.get(), true);
  }
}

}  // namespace algorithm
