#include "kernel/utility/CompactJsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <json/value.h>
#include <json/writer.h>

#include "libkestrel/time/TimeFormat.h"

namespace aps {

namespace {

// Text gathered before it goes to the stream: large enough that the stream
// is called rarely, small enough to stay in the cache.
constexpr std::size_t kCompactJsonSpill = 64 * 1024;

bool compactJsonNeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

#if defined(__SSE2__)
// Whether any of the sixteen bytes needs escaping: one at most 0x1f (its own
// unsigned minimum with 0x1f), a quote or a backslash.
bool compactJsonBytesNeedEscape(__m128i bytes) {
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1f)), bytes);
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  return _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))) != 0;
}

// Copies the text to `to` while testing it, sixteen bytes at a time; the
// last block is the one that ends with the text (overlapping the one before
// it). A text shorter than a block is tested whole as its first and last
// eight (or four) bytes, so no byte goes alone unless the text is shorter
// than four. False, with `to` partly written, when a byte needs escaping.
bool compactJsonCopyPlain(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    const std::size_t last = size - 16;
    for (std::size_t i = 0; i < last; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      if (compactJsonBytesNeedEscape(bytes)) return false;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
    }
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last));
    if (compactJsonBytesNeedEscape(bytes)) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + last), bytes);
    return true;
  }
  if (size >= 8) {
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + size - 8));
    if (compactJsonBytesNeedEscape(_mm_unpacklo_epi64(head, tail))) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), head);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + size - 8), tail);
    return true;
  }
  if (size >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - 4, sizeof tail);
    const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(head)),
                                            _mm_cvtsi32_si128(static_cast<int>(tail)));
    // The upper eight bytes are zeros, which would count as control bytes.
    const __m128i bytes = _mm_unpacklo_epi64(both, both);
    if (compactJsonBytesNeedEscape(bytes)) return false;
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - 4, &tail, sizeof tail);
    return true;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (compactJsonNeedsEscape(static_cast<unsigned char>(from[i]))) return false;
    to[i] = from[i];
  }
  return true;
}
#else
// Whether any of the eight bytes needs escaping: one below 0x20, a quote or
// a backslash. The word tests tell whether such a byte exists, not where.
bool compactJsonWordNeedsEscape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const std::uint64_t quotes = word ^ (kOnes * '"');
  const std::uint64_t backslashes = word ^ (kOnes * '\\');
  const std::uint64_t below = (word - kOnes * 0x20) & ~word;
  const std::uint64_t zeroQuote = (quotes - kOnes) & ~quotes;
  const std::uint64_t zeroBackslash = (backslashes - kOnes) & ~backslashes;
  return ((below | zeroQuote | zeroBackslash) & kHighs) != 0;
}

// Copies the text to `to` while testing it, eight bytes at a time; the last
// word is the one that ends with the text (overlapping the one before it),
// so no byte goes alone unless the text is shorter than a word. False, with
// `to` partly written, when a byte needs escaping.
bool compactJsonCopyPlain(char* to, const char* from, std::size_t size) {
  std::uint64_t word;
  if (size < sizeof word) {
    for (std::size_t i = 0; i < size; ++i) {
      if (compactJsonNeedsEscape(static_cast<unsigned char>(from[i]))) return false;
      to[i] = from[i];
    }
    return true;
  }
  const std::size_t last = size - sizeof word;
  for (std::size_t i = 0; i < last; i += sizeof word) {
    std::memcpy(&word, from + i, sizeof word);
    if (compactJsonWordNeedsEscape(word)) return false;
    std::memcpy(to + i, &word, sizeof word);
  }
  std::memcpy(&word, from + last, sizeof word);
  if (compactJsonWordNeedsEscape(word)) return false;
  std::memcpy(to + last, &word, sizeof word);
  return true;
}

#endif

}  // namespace

CompactJsonWriter::CompactJsonWriter(std::ostream& out) : out_(out) { buffer_.resize(kCompactJsonSpill + 4096); }

void CompactJsonWriter::grow(std::size_t count) {
  buffer_.resize(std::max(buffer_.size() * 2, size_ + count));
}

template <class Integer>
void CompactJsonWriter::putInteger(Integer number) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  put(digits, end.ptr);
}

void CompactJsonWriter::movePendingAfter() {
  put(pendingAfter_);
  pendingAfter_.clear();
}

void CompactJsonWriter::beforeElement() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (filled_.empty()) return;
  char& filled = filled_.back();
  if (filled) {
    put(',');
    putPendingAfter();
  }
  filled = true;
}

void CompactJsonWriter::openFrame() {
  filled_.push_back(false);
#ifndef NDEBUG
  lastKeys_.emplace_back();
#endif
}

void CompactJsonWriter::checkKeyOrder(std::string_view name) {
#ifndef NDEBUG
  // Byte order, as jsoncpp sorts member names (std::char_traits<char>
  // compares as unsigned char, shorter first on a common prefix).
  std::string& last = lastKeys_.back();
  if (filled_.back() && !(std::string_view(last) < name)) {
    throw std::logic_error("CompactJsonWriter: member \"" + std::string(name) + "\" written after \"" + last +
                           "\"; an object's members go in ascending byte order of their names");
  }
  last.assign(name.data(), name.size());
#else
  static_cast<void>(name);
#endif
}

void CompactJsonWriter::beginObject() {
  beforeElement();
  put('{');
  openFrame();
}

void CompactJsonWriter::key(std::string_view name) {
  checkKeyOrder(name);
  char& filled = filled_.back();
  if (filled) {
    put(',');
    putPendingAfter();
  }
  filled = true;
  keyStart_ = size_;
  writeQuoted(name.data(), name.data() + name.size());
  put(':');
  afterKey_ = true;
}

void CompactJsonWriter::endObject() { closeContainer('}'); }

void CompactJsonWriter::beginArray() {
  beforeElement();
  put('[');
  openFrame();
}

void CompactJsonWriter::endArray() { closeContainer(']'); }

void CompactJsonWriter::closeContainer(char bracket) {
  filled_.pop_back();
#ifndef NDEBUG
  lastKeys_.pop_back();
#endif
  putPendingAfter();
  put(bracket);
  spill();
}

void CompactJsonWriter::value(const Json::Value& value) {
  const bool member = afterKey_;
  beforeElement();
  if (value.hasComment(Json::commentBefore)) {
    const std::string comment = value.getComment(Json::commentBefore);
    if (member) {
      const std::size_t behind = size_ - keyStart_;
      room(comment.size());
      char* name = &buffer_[keyStart_];
      std::memmove(name + comment.size(), name, behind);
      std::memcpy(name, comment.data(), comment.size());
    } else {
      put(comment);
    }
  }
  writeValue(value);
  if (filled_.empty()) {
    writeCommentAfter(value);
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

void CompactJsonWriter::time(const boost::posix_time::ptime& t) {
  // A time's text has only digits, dashes, colons and a blank: nothing to
  // test for escaping. Made aside first, as a time that cannot be written
  // throws and must leave the document as it was.
  char digits[libkestrel::kTimeTextSize];
  const std::size_t size = static_cast<std::size_t>(libkestrel::time2chars(digits, t) - digits);
  beforeElement();
  char* out = room(size + 2);
  out[0] = '"';
  std::memcpy(out + 1, digits, size);
  out[size + 1] = '"';
  spill();
}

void CompactJsonWriter::real(double number) {
  beforeElement();
  writeReal(number);
  spill();
}

void CompactJsonWriter::unsignedInteger(std::uint64_t number) {
  beforeElement();
  putInteger(number);
  spill();
}

void CompactJsonWriter::integer(std::int64_t number) {
  beforeElement();
  putInteger(number);
  spill();
}

void CompactJsonWriter::boolean(bool flag) {
  beforeElement();
  put(flag ? "true" : "false");
  spill();
}

void CompactJsonWriter::null() {
  beforeElement();
  put("null");
  spill();
}

void CompactJsonWriter::flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(size_));
  size_ = 0;
}

void CompactJsonWriter::spill() {
  if (size_ >= kCompactJsonSpill) flush();
}

// Comments that parsed input carried: before a member they stand in front
// of its name, after an element behind the comma that follows it.
void CompactJsonWriter::writeCommentBefore(const Json::Value& value) {
  if (value.hasComment(Json::commentBefore)) put(value.getComment(Json::commentBefore));
}

void CompactJsonWriter::writeCommentAfter(const Json::Value& value, std::string& to) {
  if (value.hasComment(Json::commentAfterOnSameLine)) {
    to += ' ';
    to += value.getComment(Json::commentAfterOnSameLine);
  }
  if (value.hasComment(Json::commentAfter)) to += value.getComment(Json::commentAfter);
}

void CompactJsonWriter::writeCommentAfter(const Json::Value& value) {
  if (!value.hasComment(Json::commentAfterOnSameLine) && !value.hasComment(Json::commentAfter)) return;
  std::string text;
  writeCommentAfter(value, text);
  put(text);
}

void CompactJsonWriter::writeReal(double number) {
  // Whole numbers (most quantities) are written here: printf's two
  // decimals give them as digits and ".00", which jsoncpp trims to ".0".
  // Anything else (fractions, huge values, NaN, infinities) goes the
  // general way.
  if (std::fabs(number) < 1e15 && std::trunc(number) == number) {
    const long long whole = static_cast<long long>(number);
    if (whole == 0 && std::signbit(number)) put('-');
    putInteger(whole);
    put(".0");
    return;
  }
  put(Json::valueToString(number, 2U, Json::PrecisionType::decimalPlaces));
}

void CompactJsonWriter::writeValue(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      put("null");
      return;
    case Json::intValue:
      putInteger(value.asLargestInt());
      return;
    case Json::uintValue:
      putInteger(value.asLargestUInt());
      return;
    case Json::realValue:
      writeReal(value.asDouble());
      return;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      writeQuoted(begin, end);
      return;
    }
    case Json::booleanValue:
      put(value.asBool() ? "true" : "false");
      return;
    case Json::arrayValue: {
      const Json::ArrayIndex size = value.size();
      if (size == 0) {
        put("[]");
        return;
      }
      put('[');
      for (Json::ArrayIndex i = 0; i < size; ++i) {
        const Json::Value& element = value[i];
        writeCommentBefore(element);
        writeValue(element);
        if (i + 1 < size) put(',');
        writeCommentAfter(element);
      }
      put(']');
      return;
    }
    case Json::objectValue: {
      if (value.empty()) {
        put("{}");
        return;
      }
      put('{');
      Json::ArrayIndex left = value.size();
      for (Json::Value::const_iterator member = value.begin();; ++member) {
        const Json::Value& element = *member;
        writeCommentBefore(element);
        const char* nameEnd = nullptr;
        const char* name = member.memberName(&nameEnd);
        writeQuoted(name, nameEnd);
        put(':');
        writeValue(element);
        if (--left == 0) {
          writeCommentAfter(element);
          break;
        }
        put(',');
        writeCommentAfter(element);
      }
      put('}');
      return;
    }
  }
}

void CompactJsonWriter::writeQuoted(const char* begin, const char* end) {
  // Names and ids: nothing to escape, copied as they are tested; the text
  // counts only once it is whole. Growing and escaping are left to calls in
  // tail position, so that the common way keeps everything in scratch
  // registers.
  const std::size_t size = static_cast<std::size_t>(end - begin);
  if (size_ + size + 2 > buffer_.size()) return growAndWriteQuoted(begin, end);
  char* out = &buffer_[size_];
  if (compactJsonCopyPlain(out + 1, begin, size)) {
    out[0] = '"';
    out[size + 1] = '"';
    size_ += size + 2;
    return;
  }
  writeEscaped(begin, end);
}

void CompactJsonWriter::growAndWriteQuoted(const char* begin, const char* end) {
  grow(static_cast<std::size_t>(end - begin) + 2);
  writeQuoted(begin, end);
}

void CompactJsonWriter::writeEscaped(const char* begin, const char* end) {
  static const char kHex[] = "0123456789abcdef";
  const char* first = begin;
  while (first != end && !compactJsonNeedsEscape(static_cast<unsigned char>(*first))) ++first;
  put('"');
  const char* plain = begin;
  for (const char* c = first; c != end; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (!compactJsonNeedsEscape(byte)) continue;
    put(plain, c);
    plain = c + 1;
    switch (byte) {
      case '"':
        put("\\\"");
        break;
      case '\\':
        put("\\\\");
        break;
      case '\b':
        put("\\b");
        break;
      case '\f':
        put("\\f");
        break;
      case '\n':
        put("\\n");
        break;
      case '\r':
        put("\\r");
        break;
      case '\t':
        put("\\t");
        break;
      default:
        put("\\u00");
        put(kHex[byte >> 4]);
        put(kHex[byte & 0xF]);
    }
  }
  put(plain, end);
  put('"');
}

}  // namespace aps
