#pragma once

namespace aps {
class ApsContext;
}

namespace algorithm {

// Lends a structure a caller keeps for a whole run (an index, a table) to
// the code it calls on the same thread, without passing it through every
// signature in between: while an InUseOnThread stands, `of(context)` answers
// with the kept structure when it still fits that context (`Kept::fits`),
// and null otherwise, so callers fall back to building their own. An inner
// one hides the outer until it ends. O(1).
template <class Kept>
class InUseOnThread {
 public:
  explicit InUseOnThread(const Kept& kept) : outer_(current()) { current() = &kept; }
  ~InUseOnThread() { current() = outer_; }
  InUseOnThread(const InUseOnThread&) = delete;
  InUseOnThread& operator=(const InUseOnThread&) = delete;

  // The structure in use for `context` on this thread, if any.
  static const Kept* of(const aps::ApsContext& context) {
    const Kept* kept = current();
    return kept && kept->fits(context) ? kept : nullptr;
  }

 private:
  static const Kept*& current() {
    static thread_local const Kept* kept = nullptr;
    return kept;
  }

  const Kept* outer_;
};

}  // namespace algorithm
