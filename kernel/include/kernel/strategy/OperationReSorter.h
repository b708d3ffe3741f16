#pragma once

#include <cstddef>
#include <memory>

namespace aps {

class Operation;
class OperationSelectStrategy;
struct OperationSortParameter;

// Keeps a solver's remaining operations in the order a whole re-sort by the
// selection strategy would give them, after every popped operation, while
// re-asking the ordering rules only about the operations a placement can
// have changed (ReKeyScope). The others keep their places: under a strict
// weak order, tie-broken by distinct keys, the sorted order of a set is
// unique, so moving the re-keyed operations to their sorted places is the
// whole re-sort. The list is mirrored by an ordered tree, so a placement
// costs O(k log n) comparisons for k re-keyed operations instead of a sort.
// A rule that sums over a work order takes each sum once per placement
// (SortMemo), and a scope ranked by work order is asked once per work order,
// so a comparison costs O(1) however large the work order: re-keying the k
// operations of one work order costs O(k log n), not O(k^2 log n)
// (BM_ReSortWorkOrders in benchmarks/ReSortBenchmark.cpp).
//
// Everything this cannot vouch for is re-sorted whole, exactly as before: a
// selection other than the kernel's default one, grouping by work order or
// by tag, a cache of selectable operations, a rule whose class declared no
// scope, an operation some rule cannot rank (ReKeyScope::ranked), a list
// with a null entry, an operation listed twice or two operations with one
// key, and a list that changed other than by the pop (a helper merging split
// parts away). After a whole re-sort the tree is rebuilt as soon as every
// operation is ranked again.
//
// The selection and the sort parameter must outlive this object; the list is
// the parameter's and is changed in place. One solver thread.
class OperationReSorter {
 public:
  // `parameter`'s list must be sorted by `selection` just before, and
  // nothing popped from it yet.
  OperationReSorter(const OperationSelectStrategy& selection, OperationSortParameter& parameter);
  ~OperationReSorter();

  OperationReSorter(const OperationReSorter&) = delete;
  OperationReSorter& operator=(const OperationReSorter&) = delete;

  // After `popped` left the list and was placed (or skipped): brings the
  // list into the order `selection.sort` gives it now.
  void reSort(const Operation* popped);

  // How many re-sorts were made whole; the rest moved re-keyed operations.
  std::size_t wholeReSorts() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace aps
