#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/utility/JsonSink.h"

namespace aps {

// The one text form of the JSON files the system writes: everything on one
// line without blanks, members in ascending byte order of their names,
// text as UTF-8 with only quotes, backslashes and control characters
// escaped, real numbers with at most two decimals (100.0, 33.33). It gives
// the bytes jsoncpp's stream writer gives with those settings, comments
// carried over from parsed input included, so a file keeps its bytes
// whichever way it was written.
//
// A document can be written whole (`value`) or piece by piece: containers
// opened and closed by hand, with scalars and whole values inside them. A
// large result is streamed that way, record by record, without a tree. The
// caller writes an object's members in ascending byte order of their
// names; values written whole are ordered here. A debug build checks the
// callers: `key` throws std::logic_error, naming both names, for a name
// that does not sort after the previous one of its object (an equal one
// included), so a member added in the wrong place fails the tests instead
// of changing result files. A whole value keeps the
// comments parsed input gave it where a whole document would put them:
// before the member's name, and after the comma that follows it.
//
// Text is gathered in a buffer of 64 KiB (more while a single value is
// larger) and handed to the stream when it fills and on `flush`; the
// destructor does not flush, so a document abandoned by an exception is
// not completed. Linear in the size of the text.
class CompactJsonWriter final : public JsonSink {
 public:
  explicit CompactJsonWriter(std::ostream& out);

  void beginObject() override;
  // The next value or container is this member's. Debug builds throw
  // std::logic_error for a name not after the previous one of its object.
  void key(std::string_view name) override;
  void endObject() override;
  void beginArray() override;
  void endArray() override;
  void value(const Json::Value& value) override;
  // Scalars in the bytes the same `Json::Value` would give.
  void text(std::string_view text) override;
  void time(const boost::posix_time::ptime& t) override;
  void real(double number) override;
  void unsignedInteger(std::uint64_t number) override;
  void integer(std::int64_t number) override;
  void boolean(bool flag) override;
  void null() override;

  // Hands the buffered text to the stream.
  void flush();

 private:
  void beforeElement();
  void closeContainer(char bracket);
  // Debug builds: the per-container frame of the order check.
  void openFrame();
  void checkKeyOrder(std::string_view name);
  void writeReal(double number);
  void writeValue(const Json::Value& value);
  void writeQuoted(const char* begin, const char* end);
  void growAndWriteQuoted(const char* begin, const char* end);
  // The quoted text of one that has a byte to escape.
  void writeEscaped(const char* begin, const char* end);
  void writeCommentBefore(const Json::Value& value);
  void writeCommentAfter(const Json::Value& value);
  static void writeCommentAfter(const Json::Value& value, std::string& to);
  // Room for `count` more bytes at the end of the text. The buffer grows
  // for a value larger than it and is handed to the stream only between
  // elements (`spill`), so a member's name can still be reached behind the
  // value's first byte. Defined here so that every write is inlined.
  char* room(std::size_t count) {
    if (size_ + count > buffer_.size()) grow(count);
    char* at = &buffer_[size_];
    size_ += count;
    return at;
  }
  void grow(std::size_t count);
  void put(char c) { *room(1) = c; }
  void put(const char* begin, const char* end) {
    const std::size_t count = static_cast<std::size_t>(end - begin);
    if (count != 0) std::memcpy(room(count), begin, count);
  }
  void put(std::string_view text) { put(text.data(), text.data() + text.size()); }
  // Asked at every member and closing bracket, and almost always empty.
  void putPendingAfter() {
    if (!pendingAfter_.empty()) movePendingAfter();
  }
  void movePendingAfter();
  template <class Integer>
  void putInteger(Integer number);
  void spill();

  std::ostream& out_;
  // The text not yet handed to the stream is the first `size_` bytes.
  std::string buffer_;
  std::size_t size_ = 0;
  // Per open container of the hand-written frame: whether it has an element.
  // A byte each, not a bit: it is read and set at every member.
  std::vector<char> filled_;
  // Per open container, in debug builds only: the last member name written
  // in it. Present in every build, so that the layout does not depend on
  // NDEBUG; empty where the check is compiled out.
  std::vector<std::string> lastKeys_;
  bool afterKey_ = false;
  // Where the last member's name begins: a comment before its value goes
  // there.
  std::size_t keyStart_ = 0;
  // The comment after the last element of the frame, written after the
  // comma that follows it or before the closing bracket.
  std::string pendingAfter_;
};

}  // namespace aps
