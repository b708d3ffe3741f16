#pragma once

#include <map>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ResourceTypeEnum.h"

namespace objweave {
class Binder;
}

namespace aps {

class CandidateResourceImpl;
class Resource;
class Solution;

// A candidate resource at run time: an operation-on-resource record bound to
// the plan it is placed on. It decides which plan (and so which resource) a
// placement with this record reads and writes, and which role the resource
// takes. The record is shared with every copy; a copy for another set of
// plans (a cloned context) re-binds only the plan, so creating candidates in
// bulk costs no record copies.
//
// The bound resource is always the resource its plan belongs to: both are
// set or both are empty. The resource is shared through its own weak self
// reference, so a resource that is not owned by a shared pointer raises
// boost::bad_weak_ptr ("tr1::bad_weak_ptr").
class CandidateResource : public boost::enable_shared_from_this<CandidateResource> {
 public:
  typedef std::map<std::string, boost::shared_ptr<Solution>> Solutions;

  // No record, no plan: for decoding, which builds its own record.
  CandidateResource();
  // On that plan and its resource, without a record.
  explicit CandidateResource(const boost::shared_ptr<Solution>& solution);
  // On the resource's current plan, without a record.
  explicit CandidateResource(const boost::shared_ptr<Resource>& resource);
  // On the resource's current plan, with that record.
  CandidateResource(const boost::shared_ptr<CandidateResourceImpl>& impl, const boost::shared_ptr<Resource>& resource);
  // The record only; no plan until bindSolution or setSolution.
  explicit CandidateResource(const boost::shared_ptr<CandidateResourceImpl>& impl);
  ~CandidateResource();

  // The plan filed under the record's "resourceId"; nothing changes when the
  // map has no such id.
  void bindSolution(const Solutions& solutions);
  // That plan and its resource (both empty for an empty plan).
  void setSolution(const boost::shared_ptr<Solution>& solution);

  // The resource of the bound plan; empty when no plan is bound. Read in
  // place: every placement asks it of each candidate many times, and a
  // shared copy each time was two atomic counter updates.
  const boost::shared_ptr<Resource>& resource() const { return resource_; }
  // That resource's id.
  std::string getKeyStr() const;
  // The record's role when it states one, otherwise the resource's own role.
  // Needs a record, and a bound resource when the record states no role.
  bool isMainResource() const;
  // Stores the role in the shared record: every candidate sharing it sees it.
  void setResourceType(ResourceTypeEnum::Type type);
  // Replaces the record's cleanup rule by a deep copy of `rule` (fixed
  // duration, proportional part, batch sizes): every candidate sharing the
  // record, and every later placement with it, sees the new rule, and later
  // changes of `rule` do not reach it. Needs a record.
  void resetCleanupDurationCal(CandidateResourceImpl::DurationCalInfo& rule);

  // A pooled copy sharing the record, bound to the plan that `solutions`
  // files under this candidate's resource id. Needs a bound plan, and the id
  // in the map.
  boost::shared_ptr<CandidateResource> clone(const Solutions& solutions) const;

  // Decoding starts from a new record built in code.
  void setBind(objweave::Binder* binder, bool decoding);

  const boost::shared_ptr<CandidateResourceImpl>& getImpl() const { return impl_; }
  // The record's "prepareDur" rule; empty when the record gives none (or
  // there is no record).
  boost::shared_ptr<CandidateResourceImpl::DurationCalInfo> getPrepareDur() const {
    return impl_ ? impl_->prepareDur : boost::shared_ptr<CandidateResourceImpl::DurationCalInfo>();
  }
  const boost::shared_ptr<Solution>& getSolution() const { return solution_; }

 private:
  boost::shared_ptr<CandidateResourceImpl> impl_;
  boost::shared_ptr<Solution> solution_;
  boost::shared_ptr<Resource> resource_;
};

}  // namespace aps
