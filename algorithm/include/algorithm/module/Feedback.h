#pragma once

#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace aps {
class Operation;
class OperationAssignStrategy;
class Resource;
}  // namespace aps

namespace algorithm {

// One report of the shop floor ("feedback.json" in the input folder): on
// which resource an operation ran, when it began and ended or how far it has
// come, how much it produced, and whether it is finished or still being
// processed. Decoding resolves the operation and the resource against the
// decoder's foreign tables and already changes the operation it names: a
// resource that is not yet a candidate becomes a main candidate with
// default duration rules, and the operation and its parent are tagged
// "finished" or "processing", and "feedback". A planner names the input
// operation while the plan works its pieces: a report on an operation the
// plan has split is a report on its one piece, or on its one piece placed on
// the reported resource, so the work is fixed once. An id that names nothing
// is logged at ERROR and leaves the member null, and the record is ignored by
// the feedback module; every other decoding error (status, times, numbers, a
// negative quantity, a split operation with no one piece the report can be
// on, a key nobody reads) stops the decoding. Optional values are shared
// pointers, empty when absent or null; copies share them.
struct Feedback {
  enum Type { finished = 0, processing = 1 };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;

  aps::Operation* operation = nullptr;
  aps::Resource* resource = nullptr;
  Type status = finished;
  boost::shared_ptr<boost::posix_time::ptime> processBeginTime;
  boost::shared_ptr<boost::posix_time::ptime> processEndTime;
  boost::shared_ptr<boost::posix_time::ptime> currentTime;
  boost::shared_ptr<double> quantity;
  // Read and kept; nothing uses it.
  boost::shared_ptr<double> quantityOfWaste;
  boost::shared_ptr<float> operationProcess;

  // Decoding only: a record is never written back.
  void setBind(objweave::Binder* binder, bool decoding);
};

// A merged record with the time strategy that places it.
struct FeedbackWithStrategy : Feedback {
  FeedbackWithStrategy() = default;
  FeedbackWithStrategy(const Feedback& record, boost::shared_ptr<aps::OperationAssignStrategy> placing)
      : Feedback(record), strategy(std::move(placing)) {}

  boost::shared_ptr<aps::OperationAssignStrategy> strategy;
};

// The one record placed for an operation, merged from its records in file
// order (`records` must not be empty): the last record's resource, status
// and times, with its missing times worked out from the duration of the
// operation's main candidate on that resource (zero when there is none): a
// current time ends the work and a missing begin lies one duration before
// the end; without any time the work ends at `now`. A missing quantity is
// the operation's quantity times the progress, and a record without
// progress counts as done (1.0). The result's progress is 1.0 and it always
// has a begin and an end. Throws std::runtime_error when any record's
// progress lies outside [0, 1].
Feedback toFeedback(const std::vector<Feedback>& records, const boost::posix_time::ptime& now);

}  // namespace algorithm
