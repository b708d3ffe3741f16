#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace utility {
struct MinDurInfo;
}

namespace aps {

class CandidateResource;
class InputProduct;
class OutputProduct;
class PlanUnit;
class Product;
class Spec;
class SpecKey;
class WorkOrder;

// The static face of an operation: what the input says about it (identity,
// durations, quantity, candidate resources, work order, time window,
// materials, routing constraints, tags, specifications). It holds no data:
// the static record implements it, and the run-time operation answers it by
// forwarding to that record, so planning code never needs to know which of
// the two it holds. The order of the virtual operations is part of the
// contract with the classes that implement it.
class IOperation {
 public:
  // How an operation is tied to its routing predecessor in time. The words
  // are those of the input files.
  struct ConnTypeEnum {
    enum Type { ES = 0, SSEE = 1, SS = 2, EE = 3, ESE = 4, EES = 5, NONE = 6 };
    static const char* enum_str_info[];
    static constexpr int enum_str_info_len = 7;
  };

  // Where an operation was placed in an earlier plan. Every key is required:
  // a partial record could not be placed again and is refused while binding.
  struct LastScheduleInfo {
    boost::posix_time::ptime processStart;
    boost::posix_time::ptime processEnd;
    std::set<std::string> resourceIds;

    void setBind(objweave::Binder* binder, bool isDecode);
  };

  virtual ~IOperation();

  virtual const std::string& getId() const = 0;
  // A key that tells operations apart; the id unless a kind needs more.
  virtual std::string getKeyStr() const;
  virtual const std::string& getOperationType() const = 0;
  virtual const std::string& getPartCapacityType() const = 0;
  virtual const std::string& getCode() const = 0;
  virtual int getPriority() const = 0;
  virtual void setPriority(int priority) = 0;
  virtual boost::shared_ptr<boost::posix_time::time_duration> getSetupDur() const = 0;
  virtual boost::shared_ptr<boost::posix_time::time_duration> getProcessDur() const = 0;
  virtual const boost::posix_time::time_duration& getMaxProcessDur() const = 0;
  virtual boost::shared_ptr<boost::posix_time::time_duration> getCleanupDur() const = 0;
  virtual double getQuantity() const = 0;
  virtual const std::list<boost::shared_ptr<CandidateResource>>& getToolCandidateResources() const = 0;
  virtual const std::list<boost::shared_ptr<CandidateResource>>& getMainCandidateResources() const = 0;
  virtual const std::vector<boost::shared_ptr<CandidateResource>>& getAllCandidateResources() const = 0;
  virtual boost::shared_ptr<WorkOrder> getWorkOrder() const = 0;
  virtual boost::shared_ptr<PlanUnit> getPlanUnit() const = 0;
  virtual boost::posix_time::ptime getOriginalEarliestStart() const = 0;
  virtual boost::posix_time::ptime getOriginalLatestEnd() const = 0;
  virtual const std::vector<boost::shared_ptr<OutputProduct>>& getOutputItems() const = 0;
  virtual const std::vector<boost::shared_ptr<InputProduct>>& getInputItems() const = 0;
  virtual boost::shared_ptr<Product> getWorkOrderProduct() const = 0;
  virtual ConnTypeEnum::Type getConnType(const CandidateResource* candidate) const = 0;
  virtual boost::posix_time::time_duration getMinDurWithPrev(const CandidateResource* candidate) const = 0;
  virtual void resetMinDurWithPrev() = 0;
  virtual const boost::posix_time::time_duration& getMaxDurWithPrev() const = 0;
  virtual void refresh() = 0;
  virtual boost::shared_ptr<utility::MinDurInfo> getMinProcessDur() const = 0;
  virtual const std::set<std::string>& getTags() const = 0;
  virtual const std::vector<Spec*>& getSpecs() const = 0;
  virtual boost::shared_ptr<std::string> getGroup() const = 0;
  // The work order without taking a share of it, for comparisons that ask
  // every pair of operations: valid as long as its owners keep it, which
  // the context does for the whole run. By default, getWorkOrder's.
  virtual WorkOrder* peekWorkOrder() const;
  // The plan unit the same way, for rules that ask it of every neighbour of
  // every candidate. By default, getPlanUnit's.
  virtual PlanUnit* peekPlanUnit() const;

  // The first spec, in the order of getSpecs(), with the key's name and, when
  // the key's key part is not empty, with that key part too; null when none.
  Spec* getSpec(const SpecKey& key) const;
};

}  // namespace aps
