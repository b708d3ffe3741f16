#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace objweave {

// The bytes of a member's name up to its eighth, zero padded, as one word
// read in memory order. Names of one record mostly differ there, so lookups
// that list an object's members compare this word before the rest of a
// name. A short name is read as two overlapping words (or three bytes): a
// loop over its bytes cost more than the rest of a lookup.
inline std::uint64_t nameHead(const char* name, std::size_t length) {
  std::uint64_t head = 0;
  if (length >= 8) {
    std::memcpy(&head, name, 8);
    return head;
  }
  if (length >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, name, 4);
    std::memcpy(&high, name + length - 4, 4);
    // Where the two words overlap they hold the same bytes.
    head = low | (static_cast<std::uint64_t>(high) << ((length - 4) * 8));
  } else if (length > 0) {
    const auto byte = [name](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])); };
    head = byte(0) | (byte(length / 2) << (length / 2 * 8)) | (byte(length - 1) << ((length - 1) * 8));
  }
  return head;
}

}  // namespace objweave
