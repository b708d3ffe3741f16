#pragma once

#include <cstddef>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

namespace aps {
class ApsContext;
class Operation;
class Resource;
}  // namespace aps

namespace algorithm {

class FeedbackModule;
struct FeedbackWithStrategy;

// The record of the feedback file a report was merged from, for the line
// that refuses it.
struct ReportSource {
  std::string path;
  std::size_t index = 0;
};

// Places one merged report as FeedbackModule::assignFeedback does, without
// tying the rest it splits off to the reported resource: the module ties
// every rest once all reports stand, so that no report of an operation
// finds the resource it names switched off by another. A report that
// cannot be placed is refused through `refuse`.
boost::shared_ptr<aps::Operation> placeReport(const FeedbackModule& module, aps::ApsContext* context,
                                              const FeedbackWithStrategy& record, const ReportSource* source);

// The tools a report on `resource` books: those the operation's placement
// stood on beside it as its main resource (none for a frozen piece that
// stood there alone), else any of the operation's tool candidates.
std::set<aps::Resource*> toolsOfReport(const aps::Operation& operation, const aps::Resource& resource);

// Throws std::runtime_error: with a source, "feedbackModule: <file>.[<index>]
// operation <id> on resource <id>: <reason>"; without one, "process
// feedback:<id> failed!".
[[noreturn]] void refuse(const ReportSource* source, const aps::Operation& operation, const aps::Resource& resource,
                         const std::string& reason);

}  // namespace algorithm
