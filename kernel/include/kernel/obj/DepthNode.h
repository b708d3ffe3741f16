#pragma once

#include <memory>
#include <vector>

#include "kernel/obj/ObjectPool.h"

namespace aps {

template <class T>
struct DepthNode;

// Sole owner of a level and, through it, of every level after it; releasing
// it returns the whole rest of the chain to the pool.
template <class T>
using DepthNodePtr = std::unique_ptr<DepthNode<T>, TBQ_Delete_POD<DepthNode<T>>>;

// One level of a depth-first enumeration: the alternatives that may fill one
// position, and the next position. Levels are built for every placement
// attempt and dropped right after, so they come from the object pool.
template <class T>
struct DepthNode {
  std::vector<T> alternatives;
  DepthNodePtr<T> next;

  // A new empty level from the pool.
  static DepthNodePtr<T> create() {
    void* chunk = ObjectPool<DepthNode<T>>::malloc();
    DepthNode<T>* node = nullptr;
    try {
      node = ::new (chunk) DepthNode<T>();
    } catch (...) {
      ObjectPool<DepthNode<T>>::discard(chunk);
      throw;
    }
    return DepthNodePtr<T>(node);
  }
};

}  // namespace aps
