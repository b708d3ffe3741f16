#pragma once

namespace aps {

// Something that compares the two candidates a parameter holds. Answers are
// shared by every comparator of the system: 0 the first is better, 1 the
// second is, 2 no preference, 3 the candidate is unacceptable.
template <class P>
class Comparator {
 public:
  virtual ~Comparator() = default;
  virtual int compare(const P& parameter) const = 0;
};

}  // namespace aps
