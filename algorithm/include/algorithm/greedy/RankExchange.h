#pragma once

#include "algorithm/greedy/OperationWithCode.h"

namespace algorithm {

typedef OperationWithCode::List::iterator GeneIterator;

// The greedy solver's crossover moves: the destination range keeps its own
// set of ranks but takes the relative order of the source range, position by
// position, so every individual stays a permutation and needs no repair.
// Source 5, 1, 9 onto destination 2, 7, 4 gives 4, 2, 7. Both ranges have
// the same length; the source is not changed.
void swap(GeneIterator sourceBegin, GeneIterator sourceEnd, GeneIterator destinationBegin,
          GeneIterator destinationEnd);

// The exchange of the two-cut crossover: range 2 takes the relative order of
// range 1 as `swap` gives it; range 1 is left as it is.
void swap1(GeneIterator range1Begin, GeneIterator range1End, GeneIterator range2Begin, GeneIterator range2End);

}  // namespace algorithm
