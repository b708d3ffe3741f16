#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <json/value.h>

namespace aps {

// Finds the reasons an operation's list already holds without writing each
// of them out again. A search that fails an operation over and over hands it
// a batch of reasons every time; deduplicating a batch against the list by
// re-serialising the whole list each time made the bookkeeping grow with
// every failure. The index keeps the compact text of each listed reason and
// its positions; a text match is confirmed by JSON equality, which decides,
// so the list gets the same reasons in the same order as a plain scan.
//
// The index belongs beside one list and is built from it on first use. Its
// owner resets it whenever the list changes by any other way than through
// it. A copy starts unbuilt: it never describes another list. Unbuilt, it
// is one null pointer, so every operation can carry one.
class FailedReasonIndex {
 public:
  FailedReasonIndex() = default;
  ~FailedReasonIndex();
  FailedReasonIndex(const FailedReasonIndex&) {}
  FailedReasonIndex& operator=(const FailedReasonIndex&) {
    reset();
    return *this;
  }

  // The list was replaced or cleared.
  void reset();

  // Appends each reason of `more` to `reasons`, in order, unless an equal
  // one is already there (appendFailedReasonsOnce). The first call costs one
  // serialisation per listed reason; later calls one per reason of `more`.
  // Throws std::invalid_argument, list unchanged, when `reasons` is neither
  // null nor a list.
  void appendOnce(Json::Value& reasons, const Json::Value& more);

  // Records that `reasons` got one reason appended by other means; does
  // nothing while the index is unbuilt.
  void noteAppended(const Json::Value& reasons);

 private:
  typedef std::unordered_map<std::string, std::vector<Json::ArrayIndex>> Held;

  // Null while unbuilt.
  std::unique_ptr<Held> held_;
};

}  // namespace aps
