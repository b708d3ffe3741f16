#include "libkestrel/time/TimeRunIndex.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <algorithm>

namespace utility {

namespace {
const boost::posix_time::ptime& epoch() {
  static const boost::posix_time::ptime kEpoch(boost::gregorian::date(1970, 1, 1));
  return kEpoch;
}
}  // namespace

TimeRunIndex::Tick TimeRunIndex::ticksOf(const boost::posix_time::ptime& t) { return (t - epoch()).ticks(); }

boost::posix_time::ptime TimeRunIndex::timeOf(Tick tick) {
  return epoch() + boost::posix_time::time_duration(0, 0, 0, tick);
}

int TimeRunIndex::make(Tick begin, Tick end) {
  // xorshift: priorities need only be spread, and a fixed seed keeps runs repeatable.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  const Node node{begin, end, end - begin, seed_, -1, -1};
  if (!unused_.empty()) {
    const int at = unused_.back();
    unused_.pop_back();
    nodes_[static_cast<std::size_t>(at)] = node;
    return at;
  }
  nodes_.push_back(node);
  return static_cast<int>(nodes_.size() - 1);
}

void TimeRunIndex::release(int node) { unused_.push_back(node); }

void TimeRunIndex::pull(int node) {
  Node& n = nodes_[static_cast<std::size_t>(node)];
  Tick longest = n.end - n.begin;
  if (n.left >= 0) longest = std::max(longest, nodes_[static_cast<std::size_t>(n.left)].longest);
  if (n.right >= 0) longest = std::max(longest, nodes_[static_cast<std::size_t>(n.right)].longest);
  n.longest = longest;
}

void TimeRunIndex::split(int node, Tick key, int& below, int& atOrAbove) {
  if (node < 0) {
    below = atOrAbove = -1;
    return;
  }
  Node& n = nodes_[static_cast<std::size_t>(node)];
  if (n.begin < key) {
    int rest = -1;
    split(n.right, key, rest, atOrAbove);
    nodes_[static_cast<std::size_t>(node)].right = rest;
    below = node;
  } else {
    int rest = -1;
    split(n.left, key, below, rest);
    nodes_[static_cast<std::size_t>(node)].left = rest;
    atOrAbove = node;
  }
  pull(node);
}

int TimeRunIndex::join(int low, int high) {
  if (low < 0) return high;
  if (high < 0) return low;
  if (nodes_[static_cast<std::size_t>(low)].priority > nodes_[static_cast<std::size_t>(high)].priority) {
    const int right = join(nodes_[static_cast<std::size_t>(low)].right, high);
    nodes_[static_cast<std::size_t>(low)].right = right;
    pull(low);
    return low;
  }
  const int left = join(low, nodes_[static_cast<std::size_t>(high)].left);
  nodes_[static_cast<std::size_t>(high)].left = left;
  pull(high);
  return high;
}

void TimeRunIndex::collect(int node, std::vector<int>& out) const {
  if (node < 0) return;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  collect(n.left, out);
  out.push_back(node);
  collect(n.right, out);
}

int TimeRunIndex::appendRuns(int tree, const std::vector<Run>& runs) {
  // Touching intervals form one stretch.
  for (std::size_t i = 0; i < runs.size();) {
    const Tick begin = runs[i].begin;
    Tick end = runs[i].end;
    for (++i; i < runs.size() && runs[i].begin <= end; ++i) end = std::max(end, runs[i].end);
    if (begin < end) tree = join(tree, make(begin, end));
  }
  return tree;
}

void TimeRunIndex::assign(const std::vector<Run>& intervals) {
  nodes_.clear();
  unused_.clear();
  root_ = appendRuns(-1, intervals);
}

void TimeRunIndex::replace(Tick lo, Tick hi, const std::vector<Run>& inside) {
  int below = -1, rest = -1, window = -1, above = -1;
  split(root_, lo, below, rest);
  // Stretches beginning at hi touch the window and may join what is inside.
  split(rest, hi + 1, window, above);

  // Scratch kept per thread: an edit of a free block must not cost two allocations.
  thread_local std::vector<Run> pieces;
  pieces.clear();
  Tick reach = lo;
  bool reached = false;
  // The last stretch before lo joins the window when it reaches lo; the
  // covered time before lo did not change.
  if (below >= 0) {
    int last = below;
    while (nodes_[static_cast<std::size_t>(last)].right >= 0) last = nodes_[static_cast<std::size_t>(last)].right;
    const Node tail = nodes_[static_cast<std::size_t>(last)];
    if (tail.end >= lo) {
      int kept = -1, dropped = -1;
      split(below, tail.begin, kept, dropped);
      below = kept;
      release(dropped);
      pieces.push_back(Run{tail.begin, lo});
      reach = tail.end;
      reached = true;
    }
  }
  thread_local std::vector<int> inWindow;
  inWindow.clear();
  collect(window, inWindow);
  for (int node : inWindow) {
    reach = std::max(reach, nodes_[static_cast<std::size_t>(node)].end);
    reached = true;
    release(node);
  }
  pieces.insert(pieces.end(), inside.begin(), inside.end());
  // So does the covered time after hi.
  if (reached && reach > hi) pieces.push_back(Run{hi, reach});
  root_ = join(appendRuns(below, pieces), above);
}

int TimeRunIndex::first(int node, Tick from, Tick length) const {
  // One descent toward `from`. A stretch not before `from` precedes all of
  // its right subtree, and every such stretch met lower down precedes it, so
  // the lowest one that is long enough itself, or has a long enough
  // stretch to its right, holds the answer. A second descent finds the
  // leftmost long enough stretch in that right subtree, where the
  // longest-below figure is exact because the whole subtree is past `from`.
  int holder = -1;
  while (node >= 0) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.begin < from) {
      node = n.right;
      continue;
    }
    if (n.end - n.begin >= length || (n.right >= 0 && nodes_[static_cast<std::size_t>(n.right)].longest >= length)) {
      holder = node;
    }
    node = n.left;
  }
  if (holder < 0) return -1;
  const Node& h = nodes_[static_cast<std::size_t>(holder)];
  if (h.end - h.begin >= length) return holder;
  node = h.right;
  for (;;) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.left >= 0 && nodes_[static_cast<std::size_t>(n.left)].longest >= length) {
      node = n.left;
    } else if (n.end - n.begin >= length) {
      return node;
    } else {
      node = n.right;
    }
  }
}

bool TimeRunIndex::firstFrom(Tick from, Tick length, Tick& runBegin) const {
  const int found = first(root_, from, length);
  if (found < 0) return false;
  runBegin = nodes_[static_cast<std::size_t>(found)].begin;
  return true;
}

std::vector<TimeRunIndex::Run> TimeRunIndex::runs() const {
  std::vector<int> order;
  collect(root_, order);
  std::vector<Run> out;
  out.reserve(order.size());
  for (int node : order) out.push_back(Run{nodes_[static_cast<std::size_t>(node)].begin,
                                           nodes_[static_cast<std::size_t>(node)].end});
  return out;
}

}  // namespace utility
