/*
 * Re-ranks the genes of one range to follow the order of another while keeping the set of ranks
 * they already hold. Both rank lists are sorted and paired by position, and each destination gene
 * takes the rank paired with that of the source gene at the same place.
 */
#include "algorithm/greedy/RankExchange.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <boost/assert.hpp>

namespace algorithm {

namespace {

std::vector<int> sortedRanksOf(GeneIterator begin, GeneIterator end) {
  std::vector<int> ranks;
  for (GeneIterator it = begin; it != end; ++it) ranks.push_back((*it)->priority);
  std::sort(ranks.begin(), ranks.end());
  // A repeated rank would collapse two entries of the map built in swap into one.
  BOOST_ASSERT_MSG(std::adjacent_find(ranks.begin(), ranks.end()) == ranks.end(), "ranks repeat within a range");
  return ranks;
}

}  // namespace

void swap(GeneIterator sourceBegin, GeneIterator sourceEnd, GeneIterator destinationBegin,
          GeneIterator destinationEnd) {
  BOOST_ASSERT_MSG(std::distance(sourceBegin, sourceEnd) == std::distance(destinationBegin, destinationEnd),
                   "the two ranges of a rank exchange differ in length");
  const std::vector<int> from = sortedRanksOf(sourceBegin, sourceEnd);
  const std::vector<int> to = sortedRanksOf(destinationBegin, destinationEnd);
  std::map<int, int> image;
  // Source ranks 5, 2, 9 and destination ranks 1, 7, 4 pair up as 2 to 1, 5 to 4 and 9 to 7, so
  // the destination becomes 4, 1, 7.
  for (std::size_t k = 0; k < from.size() && k < to.size(); ++k) image[from[k]] = to[k];
  GeneIterator destination = destinationBegin;
  for (GeneIterator source = sourceBegin; source != sourceEnd && destination != destinationEnd;
       ++source, ++destination) {
    (*destination)->priority = image[(*source)->priority];
  }
}

void swap1(GeneIterator range1Begin, GeneIterator range1End, GeneIterator range2Begin, GeneIterator range2End) {
  swap(range1Begin, range1End, range2Begin, range2End);
}

}  // namespace algorithm
