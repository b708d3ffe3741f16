/*
 * Pairs a record of how a resource may be used with the plan (Solution) and the resource it
 * applies to. setSolution() sets plan and resource together; bindSolution(), clone() and the
 * constructors given a plan or a resource go through it. The record may be shared between
 * candidates, so a change made to it through one shows in the others that hold it.
 */
#include "kernel/obj/CandidateResource.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "objweave/Binder.h"

namespace aps {

CandidateResource::CandidateResource() = default;

CandidateResource::CandidateResource(const boost::shared_ptr<Solution>& solution) { setSolution(solution); }

CandidateResource::CandidateResource(const boost::shared_ptr<Resource>& resource) {
  BOOST_ASSERT(resource);
  setSolution(resource->getCurentSolution());
}

CandidateResource::CandidateResource(const boost::shared_ptr<CandidateResourceImpl>& impl,
                                     const boost::shared_ptr<Resource>& resource)
    : impl_(impl) {
  BOOST_ASSERT(resource);
  setSolution(resource->getCurentSolution());
}

// Has no plan or resource until bindSolution() finds one; getKeyStr() and clone() need that first.
CandidateResource::CandidateResource(const boost::shared_ptr<CandidateResourceImpl>& impl) : impl_(impl) {}

CandidateResource::~CandidateResource() = default;

void CandidateResource::bindSolution(const Solutions& solutions) {
  BOOST_ASSERT(impl_);
  const Solutions::const_iterator found = solutions.find(impl_->resourceId);
  // An id missing from the map leaves the present plan in place.
  if (found != solutions.end()) setSolution(found->second);
}

void CandidateResource::setSolution(const boost::shared_ptr<Solution>& solution) {
  // The resource comes from the plan, so the two can never disagree; it is
  // taken before anything changes, so a resource without an owner leaves the
  // candidate as it was.
  boost::shared_ptr<Resource> owner;
  if (solution && solution->getResource()) owner = solution->getResource()->shared_from_this();
  // A plan without a resource clears both fields.
  solution_ = owner ? solution : boost::shared_ptr<Solution>();
  resource_ = owner;
}

std::string CandidateResource::getKeyStr() const {
  BOOST_ASSERT(resource_);
  return resource_->resourceId;
}

bool CandidateResource::isMainResource() const {
  BOOST_ASSERT(impl_);
  // The record's own role wins; the resource's is asked only when the record has none.
  if (impl_->resourceType) return *impl_->resourceType == ResourceTypeEnum::mainResource;
  BOOST_ASSERT(resource_);
  return resource_->resourceType == ResourceTypeEnum::mainResource;
}

void CandidateResource::setResourceType(ResourceTypeEnum::Type type) {
  BOOST_ASSERT(impl_);
  // A new value is put in rather than written through the pointer, since decoded records share one
  // value per word.
  impl_->resourceType = boost::make_shared<ResourceTypeEnum::Type>(type);
}

void CandidateResource::resetCleanupDurationCal(CandidateResourceImpl::DurationCalInfo& rule) {
  BOOST_ASSERT(impl_);
  CandidateResourceImpl::DurationCalInfo copy = rule;
  // The fixed duration gets its own copy, so later changes through the caller's pointer don't
  // reach the record.
  if (rule.fixedDur) copy.fixedDur = boost::make_shared<boost::posix_time::time_duration>(*rule.fixedDur);
  impl_->cleanupDuration = copy;
}

boost::shared_ptr<CandidateResource> CandidateResource::clone(const Solutions& solutions) const {
  BOOST_ASSERT(solution_);
  const Solutions::const_iterator found = solutions.find(resource_->resourceId);
  BOOST_ASSERT(found != solutions.end());
  // The copy shares this record and takes the plan of the same resource from the given map.
  boost::shared_ptr<CandidateResource> copy = TBQ_SharedNew<CandidateResource>(impl_);
  copy->setSolution(found->second);
  return copy;
}

// Decoding starts from a fresh record, never from one that other candidates
// share; encoding writes the record as it stands.
void CandidateResource::setBind(objweave::Binder* binder, bool decoding) {
  objweave::BinderImpBase* const imp = binder->getBinderImp();
  const bool encoding = imp && imp->asEncoder();
  if (!encoding || !impl_) impl_ = boost::make_shared<CandidateResourceImpl>();
  impl_->setBind(binder, decoding);
}

}  // namespace aps
