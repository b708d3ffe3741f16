/*
 * Writes one compact JSON document piece by piece. Calls must follow the nesting of the document:
 * containers are opened, filled and closed, and inside an object key() comes before each value.
 * Commas are placed here, not by the caller: filled_ holds one flag per open container, telling
 * whether it already has an element, and afterKey_ tells that key() has dealt with the comma. Text
 * gathers in buffer_ and goes to the stream once it reaches the spill size, so the caller must end
 * with flush() or the remainder is never written.
 */
#include "kernel/utility/CompactJsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <json/value.h>
#include <json/writer.h>

namespace aps {

namespace {

// Text gathered before it goes to the stream: large enough that the stream
// is called rarely, small enough to stay in the cache.
constexpr std::size_t kCompactJsonSpill = 64 * 1024;

// Bytes from 0x80 up pass unescaped, so UTF-8 text goes out as it is. The parameter is unsigned
// because a negative char would count as below 0x20.
bool compactJsonNeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

// The extra 4096 bytes give room to the element that crosses the spill size, which is tested only
// after an element is written.
CompactJsonWriter::CompactJsonWriter(std::ostream& out) : out_(out) { buffer_.reserve(kCompactJsonSpill + 4096); }

void CompactJsonWriter::beforeElement() {
  // key() has already written the comma and marked the object as filled, so a member's value only
  // uses up the flag.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (filled_.empty()) return;
  if (filled_.back()) {
    buffer_ += ',';
    // The previous element's trailing comment was held back for this comma, since value() cannot
    // know whether another element follows.
    buffer_ += pendingAfter_;
    pendingAfter_.clear();
  }
  filled_.back() = true;
}

void CompactJsonWriter::beginObject() {
  beforeElement();
  buffer_ += '{';
  filled_.push_back(false);
}

// Needs an open object, as filled_.back() is read without a test. It does not spill, because
// value() may still insert a comment at keyStart_, an offset into the current buffer_.
void CompactJsonWriter::key(std::string_view name) {
  if (filled_.back()) {
    buffer_ += ',';
    buffer_ += pendingAfter_;
    pendingAfter_.clear();
  }
  filled_.back() = true;
  keyStart_ = buffer_.size();
  writeQuoted(name.data(), name.data() + name.size());
  buffer_ += ':';
  afterKey_ = true;
}

void CompactJsonWriter::endObject() { closeContainer('}'); }

void CompactJsonWriter::beginArray() {
  beforeElement();
  buffer_ += '[';
  filled_.push_back(false);
}

void CompactJsonWriter::endArray() { closeContainer(']'); }

void CompactJsonWriter::closeContainer(char bracket) {
  filled_.pop_back();
  // The last element gets no comma, so its held comment goes in front of the bracket. That leaves
  // pendingAfter_ empty for the enclosing container, which is why one string serves every depth.
  buffer_ += pendingAfter_;
  pendingAfter_.clear();
  buffer_ += bracket;
  spill();
}

void CompactJsonWriter::value(const Json::Value& value) {
  // Read first, because beforeElement() clears the flag.
  const bool member = afterKey_;
  beforeElement();
  if (value.hasComment(Json::commentBefore)) {
    const std::string comment = value.getComment(Json::commentBefore);
    if (member) {
      // The name and its colon are already in the buffer, so the comment is slipped in ahead of
      // them, behind any comma.
      buffer_.insert(keyStart_, comment);
    } else {
      buffer_ += comment;
    }
  }
  writeValue(value);
  // A root value has no later comma or bracket that would release a held comment.
  if (filled_.empty()) {
    writeCommentAfter(value, buffer_);
  } else {
    writeCommentAfter(value, pendingAfter_);
  }
  spill();
}

void CompactJsonWriter::text(std::string_view text) {
  beforeElement();
  writeQuoted(text.data(), text.data() + text.size());
  spill();
}

void CompactJsonWriter::real(double number) {
  beforeElement();
  writeReal(number);
  spill();
}

void CompactJsonWriter::unsignedInteger(std::uint64_t number) {
  beforeElement();
  // A 64-bit integer takes at most 20 characters, sign included. to_chars writes no terminator, so
  // its end pointer marks the length.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  buffer_.append(digits, end.ptr);
  spill();
}

void CompactJsonWriter::integer(std::int64_t number) {
  beforeElement();
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  buffer_.append(digits, end.ptr);
  spill();
}

void CompactJsonWriter::boolean(bool flag) {
  beforeElement();
  buffer_ += flag ? "true" : "false";
  spill();
}

void CompactJsonWriter::null() {
  beforeElement();
  buffer_ += "null";
  spill();
}

// Must not come between key() and a value with a leading comment: emptying the buffer makes
// keyStart_ stale.
void CompactJsonWriter::flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void CompactJsonWriter::spill() {
  if (buffer_.size() >= kCompactJsonSpill) flush();
}

// Comments that parsed input carried: before a member they stand in front
// of its name, after an element behind the comma that follows it.
void CompactJsonWriter::writeCommentBefore(const Json::Value& value) {
  if (value.hasComment(Json::commentBefore)) buffer_ += value.getComment(Json::commentBefore);
}

void CompactJsonWriter::writeCommentAfter(const Json::Value& value, std::string& to) {
  if (value.hasComment(Json::commentAfterOnSameLine)) {
    to += ' ';
    to += value.getComment(Json::commentAfterOnSameLine);
  }
  if (value.hasComment(Json::commentAfter)) to += value.getComment(Json::commentAfter);
}

void CompactJsonWriter::writeReal(double number) {
  // Whole numbers (most quantities) are written here: printf's two
  // decimals give them as digits and ".00", which jsoncpp trims to ".0".
  // Anything else (fractions, huge values, NaN, infinities) goes the
  // general way.
  if (std::fabs(number) < 1e15 && std::trunc(number) == number) {
    const long long whole = static_cast<long long>(number);
    // The integer 0 has lost the sign of a negative zero, which goes out as -0.0.
    if (whole == 0 && std::signbit(number)) buffer_ += '-';
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, whole);
    buffer_.append(digits, end.ptr);
    buffer_ += ".0";
    return;
  }
  // Rounds to two decimals, so 0.126 goes out as 0.13.
  buffer_ += Json::valueToString(number, 2U, Json::PrecisionType::decimalPlaces);
}

// Appends a whole tree by recursion, placing its commas itself without filled_ or pendingAfter_.
// Nothing spills on the way, so buffer_ grows to hold the entire value.
void CompactJsonWriter::writeValue(const Json::Value& value) {
  char digits[24];
  switch (value.type()) {
    case Json::nullValue:
      buffer_ += "null";
      return;
    case Json::intValue: {
      const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value.asLargestInt());
      buffer_.append(digits, end.ptr);
      return;
    }
    case Json::uintValue: {
      const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value.asLargestUInt());
      buffer_.append(digits, end.ptr);
      return;
    }
    case Json::realValue:
      writeReal(value.asDouble());
      return;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // Taking both ends keeps zero bytes inside a string, which a terminated pointer would cut
      // short.
      value.getString(&begin, &end);
      writeQuoted(begin, end);
      return;
    }
    case Json::booleanValue:
      buffer_ += value.asBool() ? "true" : "false";
      return;
    case Json::arrayValue: {
      const Json::ArrayIndex size = value.size();
      if (size == 0) {
        buffer_ += "[]";
        return;
      }
      buffer_ += '[';
      for (Json::ArrayIndex i = 0; i < size; ++i) {
        const Json::Value& element = value[i];
        writeCommentBefore(element);
        writeValue(element);
        if (i + 1 < size) buffer_ += ',';
        writeCommentAfter(element, buffer_);
      }
      buffer_ += ']';
      return;
    }
    case Json::objectValue: {
      if (value.empty()) {
        buffer_ += "{}";
        return;
      }
      buffer_ += '{';
      Json::ArrayIndex left = value.size();
      // The loop needs no end test: an empty object has returned above, and the countdown in left
      // stops it after the last member, which gets no comma.
      for (Json::Value::const_iterator member = value.begin();; ++member) {
        const Json::Value& element = *member;
        writeCommentBefore(element);
        const char* nameEnd = nullptr;
        const char* name = member.memberName(&nameEnd);
        writeQuoted(name, nameEnd);
        buffer_ += ':';
        writeValue(element);
        if (--left == 0) {
          writeCommentAfter(element, buffer_);
          break;
        }
        buffer_ += ',';
        writeCommentAfter(element, buffer_);
      }
      buffer_ += '}';
      return;
    }
  }
}

void CompactJsonWriter::writeQuoted(const char* begin, const char* end) {
  static const char kHex[] = "0123456789abcdef";
  const char* first = begin;
  while (first != end && !compactJsonNeedsEscape(static_cast<unsigned char>(*first))) ++first;
  if (first == end) {
    // Names, ids and times: nothing to escape, one copy.
    const std::size_t at = buffer_.size();
    const std::size_t size = static_cast<std::size_t>(end - begin);
    buffer_.resize(at + size + 2);
    char* out = &buffer_[at];
    out[0] = '"';
    // An empty text may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size != 0) std::memcpy(out + 1, begin, size);
    out[size + 1] = '"';
    return;
  }
  buffer_ += '"';
  // Marks the start of the run not yet copied. It begins at the text's start, not at first, so the
  // clean prefix goes out with the first run: a"b gives a, then the escaped quote, then b.
  const char* plain = begin;
  for (const char* c = first; c != end; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (!compactJsonNeedsEscape(byte)) continue;
    buffer_.append(plain, c);
    plain = c + 1;
    switch (byte) {
      case '"':
        buffer_ += "\\\"";
        break;
      case '\\':
        buffer_ += "\\\\";
        break;
      case '\b':
        buffer_ += "\\b";
        break;
      case '\f':
        buffer_ += "\\f";
        break;
      case '\n':
        buffer_ += "\\n";
        break;
      case '\r':
        buffer_ += "\\r";
        break;
      case '\t':
        buffer_ += "\\t";
        break;
      default:
        buffer_ += "\\u00";
        buffer_ += kHex[byte >> 4];
        buffer_ += kHex[byte & 0xF];
    }
  }
  buffer_.append(plain, end);
  buffer_ += '"';
}

}  // namespace aps
