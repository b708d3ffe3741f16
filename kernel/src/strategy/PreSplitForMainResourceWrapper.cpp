/*
 * Cuts from an operation the piece to be placed on a given main resource. An original operation is
 * first split by the resource's batch limit, then the piece goes through the configured splitters
 * in order, each working on what the one before returned.
 */
#include "kernel/strategy/PreSplitForMainResourceWrapper.h"

#include <limits>

#include <boost/assert.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"

namespace aps {

PreSplitForMainResource::~PreSplitForMainResource() = default;

PreSplitForMainResourceWrapper::PreSplitForMainResourceWrapper() = default;
PreSplitForMainResourceWrapper::~PreSplitForMainResourceWrapper() = default;

void PreSplitForMainResourceWrapper::setBind(objweave::Binder*, bool) {}

boost::shared_ptr<Operation> PreSplitForMainResourceWrapper::split(const Parameter& parameter) {
  BOOST_ASSERT(parameter.operation);
  BOOST_ASSERT(parameter.mainResource && parameter.mainResource->getImpl());
  boost::shared_ptr<Operation> piece = parameter.operation;
  // Only an original operation is cut by batch; a piece that was split before keeps its size. With
  // a limit of 100 the call is split(100), and without one the largest double stands for no limit.
  if (piece->getType() == Operation::ORIGINAL_OPERATION) {
    const boost::shared_ptr<double>& batch = parameter.mainResource->getImpl()->maxMadeBatch;
    piece = piece->split(batch ? *batch : std::numeric_limits<double>::max());
  }
  for (const boost::shared_ptr<PreSplitForMainResource>& step : splits) {
    // A null piece ends the chain and is returned, so no splitter is asked to work on nothing.
    if (!piece) break;
    Parameter next;
    next.operation = piece;
    next.mainResource = parameter.mainResource;
    piece = step->split(next);
  }
  return piece;
}

PreSplitForMainResource* PreSplitForMainResourceWrapper::clone() const { return new PreSplitForMainResourceWrapper(); }

void PreSplitForMainResourceWrapper::init(ApsContext* context) {
  for (const boost::shared_ptr<PreSplitForMainResource>& step : splits) step->init(context);
}

}  // namespace aps
