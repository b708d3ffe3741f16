#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace utility {

// The stretches of time a block of slots covers without a break (touching
// slots belong to one stretch), each with its length, kept in an ordered
// tree that also knows the longest stretch below every node. A forward
// search asks it for the first stretch at or after a time that is long
// enough to hold its work, and jumps over every shorter one in one descent
// instead of walking and cutting each slot of it. Only the covered time
// counts: units, locks, validity and the other attributes of the slots
// neither split nor join stretches, so an edit that changes no slot's time
// leaves the index as it is. Times are microseconds since 1970.
class TimeRunIndex {
 public:
  typedef std::int64_t Tick;
  struct Run {
    Tick begin;
    Tick end;
  };

  // Microseconds since 1970; the time must not be special.
  static Tick ticksOf(const boost::posix_time::ptime& t);
  // The time `ticksOf` maps to `tick`.
  static boost::posix_time::ptime timeOf(Tick tick);

  // Starts over with the covered time of `intervals`: ordered, apart or
  // touching, none of zero length.
  void assign(const std::vector<Run>& intervals);

  // The covered time changed only inside [lo, hi) and is now `inside` there
  // (ordered, apart or touching, clipped to the window).
  void replace(Tick lo, Tick hi, const std::vector<Run>& inside);

  // The begin of the first stretch that begins at or after `from` and is at
  // least `length` long; false when there is none.
  bool firstFrom(Tick from, Tick length, Tick& runBegin) const;

  // The stretches in order (for tests).
  std::vector<Run> runs() const;

 private:
  struct Node {
    Tick begin;
    Tick end;
    Tick longest;
    std::uint32_t priority;
    int left;
    int right;
  };

  int make(Tick begin, Tick end);
  void release(int node);
  void pull(int node);
  void split(int node, Tick key, int& below, int& atOrAbove);
  int join(int low, int high);
  void collect(int node, std::vector<int>& out) const;
  int first(int node, Tick from, Tick length) const;
  int appendRuns(int tree, const std::vector<Run>& runs);

  std::vector<Node> nodes_;
  std::vector<int> unused_;
  int root_ = -1;
  std::uint32_t seed_ = 0x9e3779b9u;
};

// A block's run index together with the block's shape (slot count, first
// begin, last end) when the index was last brought up to date, so that a
// direct write to the slots that changes their number or ends is noticed
// and the index is built again. A copy of the block starts without an
// index; a move takes it along. Readers on several threads may build it at
// once: the index is published atomically and never changed while shared.
// Whatever changes the holder otherwise (assignment, a move, a reset, an
// edit of the block) is a write no reader may run beside, so it reads and
// writes the pointer plainly: the atomic accesses of a shared pointer take
// a mutex, and every placement moves and assigns calendars.
class TimeRunIndexHolder {
 public:
  struct Shape {
    std::size_t size = 0;
    boost::posix_time::ptime first;
    boost::posix_time::ptime last;
    bool operator==(const Shape& o) const { return size == o.size && first == o.first && last == o.last; }
  };
  struct Entry {
    Shape shape;
    // False when the slots hold special times: the searches then walk.
    bool usable = false;
    TimeRunIndex index;
  };

  TimeRunIndexHolder() = default;
  TimeRunIndexHolder(const TimeRunIndexHolder&) {}
  TimeRunIndexHolder& operator=(const TimeRunIndexHolder& other) {
    if (this != &other) reset();
    return *this;
  }
  TimeRunIndexHolder(TimeRunIndexHolder&& other) noexcept : entry_(std::move(other.entry_)) {}
  TimeRunIndexHolder& operator=(TimeRunIndexHolder&& other) noexcept {
    if (this != &other) entry_ = std::move(other.entry_);
    return *this;
  }

  typedef std::shared_ptr<Entry> EntryPtr;
  EntryPtr load() const { return std::atomic_load(&entry_); }
  // For a writer of the block.
  const EntryPtr& loadToEdit() { return entry_; }
  void publish(EntryPtr entry) const { std::atomic_store(&entry_, std::move(entry)); }
  void reset() { entry_.reset(); }

 private:
  mutable EntryPtr entry_;
};

}  // namespace utility
