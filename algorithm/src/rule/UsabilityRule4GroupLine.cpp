#include "algorithm/rule/UsabilityRule4GroupLine.h"

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/obj/CombinedOperation.h"
#include "kernel/manager/OperationsGroupManager.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/OperationSchedule.h"
#include "rule/UsabilityRuleSupport.h"

namespace algorithm {

namespace {

const aps::Resource* resourceOf(const boost::shared_ptr<aps::CandidateResource>& candidate) {
  return candidate ? candidate->resource().get() : nullptr;
}

// The line a split piece shows: a combined piece the line of the candidate
// it chose for `operation`, any other piece the line of the resource it is
// placed on. False when the piece shows none.
bool lineOfPiece(const aps::Operation* piece, const aps::Operation& operation, std::string& line) {
  if (piece == nullptr) return false;
  const aps::Resource* resource = nullptr;
  if (const auto* combined = dynamic_cast<const CombinedOperation*>(piece)) {
    const boost::shared_ptr<aps::CandidateResources> chosen = combined->getCandidateResources(&operation);
    if (chosen) resource = resourceOf(chosen->mainResource);
  } else {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule();
    if (schedule && schedule->hasAssignedResources() && schedule->getCandidateResources()) {
      resource = resourceOf(schedule->mainResource());
    }
  }
  if (resource == nullptr) return false;
  line = resource->line;
  return true;
}

// Whether `member` can share `line` with `operation`. An open (empty) line is
// fixed by the first member that shows one; a member that shows another
// line than the one fixed moves the line to its own as it fails.
bool hasSameLine(const aps::Operation& member, const aps::Operation& operation, std::string& line) {
  if (member.getType() != aps::Operation::ORIGINAL_OPERATION) return true;

  bool anyShown = false;
  std::string shown;
  for (const boost::shared_ptr<aps::Operation>& piece : member.getSplittedOperations()) {
    std::string pieceLine;
    if (!lineOfPiece(piece.get(), operation, pieceLine)) continue;
    if (pieceLine == line) return true;
    anyShown = true;
    shown = pieceLine;
  }
  if (anyShown) {
    if (line.empty()) {
      line = shown;
      return true;
    }
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "工序:" << operation.getId() << " 所在产线:[" << line
                                                        << "]与同组工序:" << member.getId() << " 产线[" << shown
                                                        << "]错误不符合同组产线相同产线要求");
    line = shown;
    return false;
  }

  for (const boost::shared_ptr<aps::CandidateResource>& candidate : member.getMainCandidateResources()) {
    const aps::Resource* resource = resourceOf(candidate);
    if (resource != nullptr && resource->line == line) return true;
  }
  if (line.empty()) return true;
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "工序:" << operation.getId() << " 所在产线:[" << line
                                                      << "]与同组工序:" << member.getId()
                                                      << " 没有符合同组产线相同产线要求的资源");
  return false;
}

}  // namespace

UsabilityRule4GroupLine::~UsabilityRule4GroupLine() = default;

bool UsabilityRule4GroupLine::validate(const aps::UsabilityRuleParameter& parameter, Json::Value*) const {
  const aps::Resource* resource = rule::candidateResourceOf(parameter);
  if (parameter.operation == nullptr || resource == nullptr || parameter.reported) return true;
  const aps::Operation& operation = *parameter.operation;
  const boost::shared_ptr<std::string> group = operation.getGroup();
  if (!group) return true;
  const kernel::OperationsGroupManager& groups = kernel::OperationsGroupManager::instance();
  const std::vector<aps::Operation*>* members = groups.findGroup(*group);
  if (members == nullptr) return true;
  // Without lines every member shows the one empty line: nothing to judge.
  if (!groups.linesInUse()) return true;

  // A combined operation spans the lines of what it combines, so its own
  // candidate fixes no line.
  std::string line = dynamic_cast<const CombinedOperation*>(&operation) ? std::string() : resource->line;
  for (const aps::Operation* member : *members) {
    if (member == nullptr || hasSameLine(*member, operation, line)) continue;
    rule::appendFailedReason(parameter, aps::FailedReasonType::LINE_NOT_MEET);
    return false;
  }
  return true;
}

}  // namespace algorithm
