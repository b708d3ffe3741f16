/*
 * Restricts operations to the resources they were placed on before, in two ways. The vector
 * constructor filters candidate combinations by the resource ids of the last placement and keeps
 * the former lists in saved_, which the destructor gives back. The set constructor takes the
 * candidates of the original schedule as they are and logs them in one line.
 */
#include "algorithm/localOptimizer/ResourcesLimit.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "localOptimizer/LimitSupport.h"

namespace algorithm {

ResourcesLimit::ResourcesLimit(std::vector<aps::Operation*> operations) {
  for (aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = operation->getLastScheduledInfo();
    // Without a last placement there is nothing to hold the operation to: it keeps its list and
    // gets no entry in saved_.
    if (!last) continue;
    const std::set<std::string> recorded = last->resourceIds;
    const limit_support::CandidateList kept = limit_support::validCandidates(
        *operation, nullptr, [&recorded](const limit_support::CandidateList& combination) {
          std::size_t used = 0;
          for (const boost::shared_ptr<aps::CandidateResource>& candidate : combination) {
            const boost::shared_ptr<aps::Resource> resource = candidate->resource();
            if (resource && recorded.count(resource->resourceId)) ++used;
          }
          // Every recorded id has to be met, while further resources do no harm. With M1 and T1
          // recorded, the combination M1, T1, T3 counts 2 and passes, and M1, T2 counts 1 and is
          // dropped. With nothing recorded, 0 equals 0 and each combination passes.
          return used == recorded.size();
        });
    if (kept.empty()) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     "ERROR operation:" << operation->getId() << " does not have candidateResource:" << "!");
    } else {
      limit_support::saveSchedule(*operation);
    }
    // The first list seen is the one to give back, should an operation be
    // listed twice.
    saved_.emplace(operation, operation->getCandidateResource());
    operation->setCandidateResource(kept);
  }
}

ResourcesLimit::ResourcesLimit(std::set<aps::Operation*> operations) {
  // Listed by id, so the line reads the same in every run.
  std::vector<aps::Operation*> listed(operations.begin(), operations.end());
  std::stable_sort(listed.begin(), listed.end(),
                   [](const aps::Operation* a, const aps::Operation* b) { return a->getId() < b->getId(); });
  std::ostringstream text;
  for (aps::Operation* operation : listed) {
    const boost::shared_ptr<aps::OperationSchedule> original = operation->getOrignalSchedule();
    // An operation that has no original schedule is opened to all its candidates instead of being
    // restricted.
    if (!original) {
      text << "nnnnnnnnnnnnnnnn\n";
      operation->setCandidateResource(operation->getAllCandidateResources());
      continue;
    }
    // An original schedule without candidates leaves the operation's list alone and adds nothing
    // to the log text.
    if (!original->getCandidateResources()) continue;
    const std::vector<boost::shared_ptr<aps::CandidateResource>> used =
        original->getCandidateResources()->getAllResources();
    limit_support::saveSchedule(*operation, original);
    text << operation->getId() << " r:";
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : used) {
      // The id comes from the resource if there is one, otherwise from the impl; with neither,
      // only the comma is written, so the number of entries still shows.
      if (candidate->resource()) {
        text << candidate->resource()->resourceId;
      } else if (candidate->getImpl()) {
        text << candidate->getImpl()->resourceId;
      }
      text << ",";
    }
    text << "\n";
    operation->setCandidateResource(used);
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "qqqqqqqqqqqqqqqqqqqqqq:" << operations.size() << "," << text.str());
}

ResourcesLimit::~ResourcesLimit() {
  for (const auto& entry : saved_) entry.first->setCandidateResource(entry.second);
}

}  // namespace algorithm
