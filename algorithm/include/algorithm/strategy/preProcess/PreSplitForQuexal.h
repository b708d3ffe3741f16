#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"
#include "kernel/strategy/PreProcessForSchedule.h"

namespace objweave {
class Binder;
}

namespace aps {
class CandidateResource;
class CandidateResources;
class Operation;
class OperationGroup;
class Spec;
class WorkOrder;
}  // namespace aps

namespace algorithm {

// True when the work order carries every listed spec (name and value); an
// empty list always holds, a missing work order holds nothing else.
bool hasAllSpec(const std::vector<boost::shared_ptr<aps::Spec>>& specs, const aps::WorkOrder* workOrder);

// "QuexalPreSplit": a main resource that runs several products at once,
// each on its own secondary (tool) resource, must run them together with one
// common duration. "resourceMatchingProduction.json" in the input folder
// lists, per main resource, the sets of secondary resources that belong
// together and the specs the work orders must have. Asked about one
// combination, the step looks among the solver's waiting operations for
// ones that fill every secondary resource of one such set next to the
// operation being placed, and answers with one operation group of them all;
// otherwise with the operation alone.
//
// The group's duration is the shortest that any member needs for what it
// has left, and every member's quantity is refitted to what its resource
// makes in that duration, so the members start and end together. An
// operation fills at most one place of a group: two places would split the
// same unplaced quantity twice.
//
// init also gives every furnace resource a batch rule that follows the same
// sets (or refuses every batch when no set names it). The file is decoded
// strictly; a missing one disables grouping. After init the object is only
// read, so placement threads may ask at once.
class PreSplitForQuexal : public aps::PreProcessForSchedule {
 public:
  struct MatchingResource {
    struct MatchingDetail {
      std::string resourceId;
      std::vector<boost::shared_ptr<aps::Spec>> specs;
      // The time this secondary resource needs for a quantity is its
      // process duration rule, which must have a rate.
      aps::CandidateResourceImpl taskDetail;

      void setBind(objweave::Binder* binder, bool decoding);
    };

    std::vector<std::string> mainResourceIds;
    std::vector<boost::shared_ptr<aps::Spec>> specs;
    std::vector<boost::shared_ptr<MatchingDetail>> matchingDetails;
    // The details by resource id; of two for one resource the later wins.
    std::map<std::string, boost::shared_ptr<MatchingDetail>> details;

    void setBind(objweave::Binder* binder, bool decoding);
  };
  typedef boost::shared_ptr<MatchingResource> Entry;

  // One place of a group being collected.
  struct MatchingDetailWithOperation {
    boost::shared_ptr<MatchingResource::MatchingDetail> detail;
    boost::shared_ptr<aps::CandidateResources> candidateResources;
    aps::Operation* operation = nullptr;
  };
  typedef std::map<std::string, MatchingDetailWithOperation> Collection;

  // A furnace resource's batch may not occupy every set of its entries at
  // once: it is allowed while at least one entry is not hit.
  class MatchingResourceRule : public aps::BatchLimitRule {
   public:
    explicit MatchingResourceRule(std::vector<Entry> entries);
    bool validate(const Parameter& parameter) const override;
    // No settings.
    void setBind(objweave::Binder* binder, bool decoding) override;

   private:
    std::vector<Entry> entries_;
  };

  static const char* ClassName() { return "QuexalPreSplit"; }
  static const char* FileName() { return "resourceMatchingProduction.json"; }

  PreSplitForQuexal();
  ~PreSplitForQuexal() override;

  // No keys.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // Reads the file and adds one batch rule to every furnace resource.
  void init(const aps::ApsContext* context) override;
  Result process(const Parameter& parameter) const override;

  // The group of the collected operations on `main`, or null when a member
  // has nothing left to place.
  boost::shared_ptr<aps::OperationGroup> generatorOperation(const boost::shared_ptr<aps::CandidateResource>& main,
                                                            const Collection& collection) const;

  // The entries listed under a main resource, in file order.
  const std::map<std::string, std::vector<Entry>>& getMatchingTable() const { return table_; }

 private:
  std::map<std::string, std::vector<Entry>> table_;
};

// A furnace resource that no matching entry names takes no batch at all.
class DefaultMatchingResourceRule : public aps::BatchLimitRule {
 public:
  bool validate(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;
};

}  // namespace algorithm
