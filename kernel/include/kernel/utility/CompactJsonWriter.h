#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace Json {
class Value;
}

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
// opened and closed by hand, with whole values inside them. A large result
// is streamed that way, one record at a time, so only one record's tree
// lives at a time. The caller writes an object's members in ascending byte
// order of their names; values written whole are ordered here. A value
// written whole into such a frame keeps its own comments right before and
// after it (a whole document puts them before the member's name and after
// the comma); values the system builds carry none.
//
// Text is gathered in a buffer of a few KiB and handed to the stream when
// it fills and on `flush`; the destructor does not flush, so a document
// abandoned by an exception is not completed. Linear in the size of the
// text.
class CompactJsonWriter {
 public:
  explicit CompactJsonWriter(std::ostream& out);

  void beginObject();
  // The next value or container is this member's.
  void key(const std::string& name);
  void endObject();
  void beginArray();
  void endArray();
  void value(const Json::Value& value);

  // Hands the buffered text to the stream.
  void flush();

 private:
  void beforeElement();
  void writeValue(const Json::Value& value);
  void writeQuoted(const char* begin, const char* end);
  void writeCommentBefore(const Json::Value& value);
  void writeCommentAfter(const Json::Value& value);
  void spill();

  std::ostream& out_;
  std::string buffer_;
  // Per open container of the hand-written frame: whether it has an element.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

}  // namespace aps
