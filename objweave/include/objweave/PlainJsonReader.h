#pragma once

#include "objweave/JsonKeyPool.h"
#include "objweave/NameHead.h"

#include <json/value.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <locale>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace objweave {

// Reads the plain JSON text of one value into the very `Json::Value` that
// jsoncpp's Json::Reader builds from it: the same types (an integer that
// fits an Int is an intValue, a larger positive one a uintValue, one beyond
// 64 bits or one with a fraction or exponent a realValue), the same
// correctly rounded doubles, the same strings, the last of duplicate keys.
// The records of a large input file are most of its reading time, and the
// general reader spends it on per-character bookkeeping for comments,
// offsets and messages that plain text does not need. Whatever this reader
// is not sure of (comments, surrogate escapes, numbers outside plain JSON
// form or range, any syntax error, text after the value) makes it refuse,
// so that the caller hands the text to jsoncpp, which gives its own result
// or its own words. Offsets are not recorded; member names come from the
// process's key pool where it takes them.
class PlainJsonReader {
 public:
  // True when [begin, end) holds one value between blanks; `value` then
  // holds it. On false, `value` holds a part and must be parsed again.
  bool parse(const char* begin, const char* end, Json::Value& value) {
    inPlace_ = false;
    return parseAll(begin, end, value);
  }

  // As parse, where `value` holds a value that this reader built (and that
  // no one gave comments or offsets since): its objects and arrays are
  // filled again where the text has the same kind of value at the same
  // place, so that the records of one file, which share their members,
  // skip most of building and freeing their trees. The result is the value
  // parse would give.
  bool parseOver(const char* begin, const char* end, Json::Value& value) {
    inPlace_ = true;
    return parseAll(begin, end, value);
  }

 private:
  // Well below the nesting at which jsoncpp gives up.
  static constexpr int kMaxDepth = 256;
  // The members an object filled again may have; one with more is built
  // afresh.
  static constexpr Json::ArrayIndex kMaxRefilledMembers = 32;
  // Elements dropped from arrays and kept to be read over.
  static constexpr std::size_t kMaxSpares = 16;

  bool parseAll(const char* begin, const char* end, Json::Value& value) {
    pos_ = begin;
    end_ = end;
    pointIsDot_ = -1;
    skipBlanks();
    if (!parseValue(value, 0)) return false;
    skipBlanks();
    return pos_ == end_;
  }

  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void skipBlanks() {
    while (pos_ != end_ && isBlank(*pos_)) ++pos_;
  }

  bool parseValue(Json::Value& out, int depth) {
    if (pos_ == end_) return false;
    switch (*pos_) {
      case '{':
        return depth < kMaxDepth && parseObject(out, depth + 1);
      case '[':
        return depth < kMaxDepth && parseArray(out, depth + 1);
      case '"': {
        const char* first = nullptr;
        const char* last = nullptr;
        if (!parseString(first, last)) return false;
        // Ids of a work order, resource types and durations repeat from one
        // record to the next: the string a value already holds is kept.
        if (inPlace_ && sameString(out, first, last)) return true;
        Json::Value text(first, last);
        out.swapPayload(text);
        return true;
      }
      case 't':
        return parseWord("true", 4, Json::Value(true), out);
      case 'f':
        return parseWord("false", 5, Json::Value(false), out);
      case 'n':
        return parseWord("null", 4, Json::Value(), out);
      default:
        return parseNumber(out);
    }
  }

  static bool sameString(const Json::Value& value, const char* first, const char* last) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.isString() || !value.getString(&begin, &end)) return false;
    const std::size_t size = static_cast<std::size_t>(last - first);
    return static_cast<std::size_t>(end - begin) == size && (size == 0 || std::memcmp(begin, first, size) == 0);
  }

  bool parseWord(const char* word, std::ptrdiff_t length, Json::Value made, Json::Value& out) {
    if (end_ - pos_ < length || std::char_traits<char>::compare(pos_, word, static_cast<std::size_t>(length)) != 0) {
      return false;
    }
    pos_ += length;
    if (!endsToken()) return false;
    out.swapPayload(made);
    return true;
  }

  // A word or number must be followed by what ends a token in plain text;
  // anything else (a letter, a second point) is for jsoncpp to judge.
  bool endsToken() const {
    if (pos_ == end_) return true;
    const char c = *pos_;
    return isBlank(c) || c == ',' || c == '}' || c == ']';
  }

  bool parseObject(Json::Value& out, int depth) {
    if (inPlace_ && out.isObject() && out.size() <= kMaxRefilledMembers) {
      const char* const start = pos_;
      switch (refillObject(out, depth)) {
        case Refill::done:
          return true;
        case Refill::failed:
          return false;
        case Refill::stale:
          pos_ = start;
          break;
      }
    }
    Json::Value made(Json::objectValue);
    out.swapPayload(made);
    ++pos_;
    skipBlanks();
    if (pos_ != end_ && *pos_ == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      if (pos_ == end_ || *pos_ != '"') return false;
      const char* keyBegin = nullptr;
      const char* keyEnd = nullptr;
      if (!parseString(keyBegin, keyEnd)) return false;
      skipBlanks();
      if (pos_ == end_ || *pos_ != ':') return false;
      ++pos_;
      skipBlanks();
      // The member's slot is taken before its value is read, so a key given
      // twice keeps its place and takes the later value, as jsoncpp does.
      if (!parseValue(member(out, keyBegin, keyEnd), depth)) return false;
      skipBlanks();
      if (pos_ == end_) return false;
      if (*pos_ == '}') {
        ++pos_;
        return true;
      }
      if (*pos_ != ',') return false;
      ++pos_;
      skipBlanks();
    }
  }

  enum class Refill { done, failed, stale };

  // Reads the object at pos_ into the members `out` already has, adding
  // those it lacks and dropping, at the end, those the text does not give
  // again (the first and last operations of a routing lack a neighbour's
  // id). A key given twice is one member, as in parseObject. An object with
  // more members than are tracked is `stale` and must be read afresh.
  Refill refillObject(Json::Value& out, int depth) {
    ++pos_;
    skipBlanks();
    if (pos_ != end_ && *pos_ == '}') {
      ++pos_;
      if (!out.empty()) out.clear();
      return Refill::done;
    }
    // The members are listed once and searched here: a lookup through the
    // object's tree compares whole names through the library, and each
    // record asks for every one of them.
    Listed listed[2 * kMaxRefilledMembers];
    Json::ArrayIndex listedCount = 0;
    for (Json::Value::iterator it = out.begin(), end = out.end(); it != end; ++it) {
      Listed& entry = listed[listedCount++];
      const char* keyEnd = nullptr;
      entry.key = it.memberName(&keyEnd);
      entry.length = static_cast<std::size_t>(keyEnd - entry.key);
      entry.head = nameHead(entry.key, entry.length);
      entry.value = &*it;
      entry.filled = false;
    }
    Json::ArrayIndex filledCount = 0;
    for (;;) {
      if (pos_ == end_ || *pos_ != '"') return Refill::failed;
      const char* keyBegin = nullptr;
      const char* keyEnd = nullptr;
      if (!parseString(keyBegin, keyEnd)) return Refill::failed;
      skipBlanks();
      if (pos_ == end_ || *pos_ != ':') return Refill::failed;
      ++pos_;
      skipBlanks();
      const std::size_t length = static_cast<std::size_t>(keyEnd - keyBegin);
      const std::uint64_t head = nameHead(keyBegin, length);
      Listed* entry = nullptr;
      for (Json::ArrayIndex i = 0; i < listedCount && !entry; ++i) {
        Listed& candidate = listed[i];
        if (candidate.head == head && candidate.length == length &&
            (length <= 8 || std::memcmp(candidate.key + 8, keyBegin + 8, length - 8) == 0)) {
          entry = &candidate;
        }
      }
      if (!entry || !entry->filled) {
        if (filledCount == kMaxRefilledMembers) return Refill::stale;
        ++filledCount;
      }
      if (!entry) {
        // A key the object lacks. Its name is listed as the object holds
        // it: the text's may be an unescaped copy that the next string
        // overwrites. New keys are few once a file's records repeat theirs.
        entry = &listed[listedCount++];
        entry->length = length;
        entry->head = head;
        entry->value = &member(out, keyBegin, keyEnd);
        entry->key = nameOf(out, entry->value);
      }
      entry->filled = true;
      if (!parseValue(*entry->value, depth)) return Refill::failed;
      skipBlanks();
      if (pos_ == end_) return Refill::failed;
      if (*pos_ == '}') {
        ++pos_;
        if (out.size() != filledCount) {
          for (Json::ArrayIndex i = 0; i < listedCount; ++i) {
            const Listed& stale = listed[i];
            if (!stale.filled) out.removeMember(stale.key, stale.key + stale.length, nullptr);
          }
        }
        return Refill::done;
      }
      if (*pos_ != ',') return Refill::failed;
      ++pos_;
      skipBlanks();
    }
  }

  // A member of a refilled object, listed with its name's first eight bytes
  // (zero padded), which tell most names apart in one compare.
  struct Listed {
    const char* key;
    std::size_t length;
    std::uint64_t head;
    Json::Value* value;
    bool filled;
  };

  static const char* nameOf(Json::Value& object, const Json::Value* slot) {
    for (Json::Value::iterator it = object.begin(), end = object.end(); it != end; ++it) {
      if (&*it != slot) continue;
      const char* nameEnd = nullptr;
      return it.memberName(&nameEnd);
    }
    return nullptr;
  }

  // The slot of a member, named by a pooled key where the pool takes it.
  Json::Value& member(Json::Value& object, const char* keyBegin, const char* keyEnd) {
    const std::string_view key(keyBegin, static_cast<std::size_t>(keyEnd - keyBegin));
    auto known = keys_.find(key);
    if (known == keys_.end()) {
      const char* pooled = JsonKeyPool::intern(key);
      if (!pooled) return *object.demand(keyBegin, keyEnd);
      known = keys_.insert(std::string_view(pooled, key.size())).first;
    }
    return object[Json::StaticString(known->data())];
  }

  bool parseArray(Json::Value& out, int depth) {
    if (inPlace_ && out.isArray()) return refillArray(out, depth);
    Json::Value made(Json::arrayValue);
    out.swapPayload(made);
    ++pos_;
    skipBlanks();
    if (pos_ != end_ && *pos_ == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      Json::Value element;
      if (!parseValue(element, depth)) return false;
      out.append(std::move(element));
      skipBlanks();
      if (pos_ == end_) return false;
      if (*pos_ == ']') {
        ++pos_;
        return true;
      }
      if (*pos_ != ',') return false;
      ++pos_;
      skipBlanks();
    }
  }

  // Reads the array at pos_ over the elements `out` already has, adding or
  // dropping elements at its end. Dropped elements are kept aside and read
  // over again where a later array grows: the operations of one file take
  // one or two candidates in turn.
  bool refillArray(Json::Value& out, int depth) {
    ++pos_;
    skipBlanks();
    Json::ArrayIndex count = 0;
    if (pos_ != end_ && *pos_ == ']') {
      ++pos_;
      shrink(out, 0);
      return true;
    }
    for (;;) {
      if (count == out.size() && !spares_.empty()) {
        out.append(std::move(spares_.back()));
        spares_.pop_back();
      }
      if (!parseValue(out[count], depth)) return false;
      ++count;
      skipBlanks();
      if (pos_ == end_) return false;
      if (*pos_ == ']') {
        ++pos_;
        shrink(out, count);
        return true;
      }
      if (*pos_ != ',') return false;
      ++pos_;
      skipBlanks();
    }
  }

  void shrink(Json::Value& array, Json::ArrayIndex size) {
    const Json::ArrayIndex had = array.size();
    if (had == size) return;
    for (Json::ArrayIndex i = size; i < had && spares_.size() < kMaxSpares; ++i) {
      Json::Value& element = array[i];
      if (element.isObject() || element.isArray()) spares_.push_back(std::move(element));
    }
    array.resize(size);
  }

  // The string at pos_: [first, last) points into the text when it holds no
  // escape, else into a buffer valid until the next string is read.
  bool parseString(const char*& first, const char*& last) {
    const char* p = ++pos_;
    while (p != end_ && *p != '"' && *p != '\\') ++p;
    if (p == end_) return false;
    if (*p == '"') {
      first = pos_;
      last = p;
      pos_ = p + 1;
      return true;
    }
    decoded_.assign(pos_, p);
    while (p != end_ && *p != '"') {
      if (*p != '\\') {
        decoded_ += *p++;
        continue;
      }
      if (++p == end_) return false;
      switch (*p++) {
        case '"': decoded_ += '"'; break;
        case '/': decoded_ += '/'; break;
        case '\\': decoded_ += '\\'; break;
        case 'b': decoded_ += '\b'; break;
        case 'f': decoded_ += '\f'; break;
        case 'n': decoded_ += '\n'; break;
        case 'r': decoded_ += '\r'; break;
        case 't': decoded_ += '\t'; break;
        case 'u':
          if (!appendCodePoint(p)) return false;
          break;
        default:
          return false;
      }
    }
    if (p == end_) return false;
    first = decoded_.data();
    last = decoded_.data() + decoded_.size();
    pos_ = p + 1;
    return true;
  }

  // Four hex digits of a code point outside the surrogates, as UTF-8.
  bool appendCodePoint(const char*& p) {
    if (end_ - p < 4) return false;
    unsigned int code = 0;
    for (int i = 0; i < 4; ++i, ++p) {
      const char c = *p;
      code <<= 4;
      if (isDigit(c)) {
        code += static_cast<unsigned int>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code += static_cast<unsigned int>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code += static_cast<unsigned int>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    if (code <= 0x7F) {
      decoded_ += static_cast<char>(code);
    } else if (code <= 0x7FF) {
      decoded_ += static_cast<char>(0xC0 | (code >> 6));
      decoded_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      decoded_ += static_cast<char>(0xE0 | (code >> 12));
      decoded_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      decoded_ += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }

  // Plain JSON numbers, leading zeros allowed as jsoncpp allows them.
  bool parseNumber(Json::Value& out) {
    const char* begin = pos_;
    const char* p = pos_;
    const bool negative = p != end_ && *p == '-';
    if (negative) ++p;
    const char* digits = p;
    while (p != end_ && isDigit(*p)) ++p;
    if (p == digits) return false;
    const char* integralEnd = p;
    if (p != end_ && *p == '.') {
      const char* fraction = ++p;
      while (p != end_ && isDigit(*p)) ++p;
      if (p == fraction) return false;
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p != end_ && (*p == '+' || *p == '-')) ++p;
      const char* exponent = p;
      while (p != end_ && isDigit(*p)) ++p;
      if (p == exponent) return false;
    }
    pos_ = p;
    if (!endsToken()) return false;
    if (integralEnd == p && decodeInteger(digits, p, negative, out)) return true;
    // jsoncpp reads a real through a stream of the global locale; where that
    // locale's decimal point is not '.', its judgement is left to it.
    if (pointIsDot_ < 0) pointIsDot_ = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point() == '.';
    if (!pointIsDot_) return false;
    double real = 0;
    const std::from_chars_result read = std::from_chars(begin, p, real);
    if (read.ec != std::errc() || read.ptr != p) return false;
    Json::Value made(real);
    out.swapPayload(made);
    return true;
  }

  // jsoncpp's integer rule: false when the digits do not fit 64 bits, which
  // makes the number a double.
  static bool decodeInteger(const char* digits, const char* end, bool negative, Json::Value& out) {
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : UINT64_MAX;
    const std::uint64_t threshold = limit / 10;
    std::uint64_t value = 0;
    for (const char* p = digits; p != end; ++p) {
      const auto digit = static_cast<std::uint64_t>(*p - '0');
      if (value >= threshold && (value > threshold || p + 1 != end || digit > limit % 10)) return false;
      value = value * 10 + digit;
    }
    Json::Value made;
    if (negative && value == limit) {
      made = Json::Value(Json::Value::minLargestInt);
    } else if (negative) {
      made = Json::Value(-static_cast<Json::Value::LargestInt>(value));
    } else if (value <= static_cast<std::uint64_t>(Json::Value::maxInt)) {
      made = Json::Value(static_cast<Json::Value::LargestInt>(value));
    } else {
      made = Json::Value(static_cast<Json::Value::LargestUInt>(value));
    }
    out.swapPayload(made);
    return true;
  }

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  // Whether the global locale's decimal point is '.'; -1 until a real is met.
  int pointIsDot_ = -1;
  // Whether objects and arrays the value already has are filled again.
  bool inPlace_ = false;
  std::string decoded_;
  std::vector<Json::Value> spares_;
  // Pooled keys this reader has met, so that most members skip the pool's lock.
  std::unordered_set<std::string_view> keys_;
};

}  // namespace objweave
