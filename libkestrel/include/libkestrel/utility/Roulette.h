#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace libkestrel {

// Draws one element of a list with a chance that grows with its value, so a
// search tries its most promising candidates most often without ever ruling
// out the others. Scores that are all negative (penalties) are turned round:
// the smaller the penalty, the larger the share. The generator is seeded by
// whoever makes the selector, so a seeded search draws the same sequence on
// every run.
class Roulette {
 public:
  explicit Roulette(std::uint32_t seed) : random_(seed) {}

  // The drawn element. Weights: one element takes 1; when the values sum to
  // a negative S each weight is (S - value) / S, normalised to sum 1;
  // otherwise each is value / S. The first element whose running weight sum
  // exceeds a draw u in [0, 1) is taken; when none does (weights that are
  // not finite, or rounding below u) the last one is, so a draw always
  // answers. An empty list has nothing to draw and throws.
  template <class T, class ValueGetter>
  T& get(std::vector<T>& items, ValueGetter valueOf) {
    if (items.empty()) throw std::invalid_argument("roulette: nothing to draw from");
    std::vector<double> weights;
    weights.reserve(items.size());
    double sum = 0.0;
    for (T& item : items) {
      weights.push_back(static_cast<double>(valueOf(item)));
      sum += weights.back();
    }
    if (weights.size() == 1) {
      weights.front() = 1.0;
    } else if (sum < 0.0) {
      double total = 0.0;
      for (double& weight : weights) {
        weight = (sum - weight) / sum;
        total += weight;
      }
      for (double& weight : weights) weight /= total;
    } else {
      for (double& weight : weights) weight /= sum;
    }
    const double u = static_cast<double>(random_()) / 4294967296.0;
    double running = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      running += weights[i];
      if (running > u) return items[i];
    }
    return items.back();
  }

 private:
  std::mt19937 random_;
};

}  // namespace libkestrel
