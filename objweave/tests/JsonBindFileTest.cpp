/*
 * Reads JSON files through JsonBind into single records, lists of records, lists of record
 * pointers and plain JSON values. The tests check that an error starts with the file's name
 * followed by the key path, and that a failed read leaves no record alive. On success decodeFile
 * hands the caller a pointer to own when given a type, while the form without a type returns the
 * JSON value itself. Settings such as the register and lenient mode are made on the JsonBind's
 * decode binder and hold for its later reads.
 */
#include "BindTestSupport.h"
#include "objweave/JsonListFile.h"

#include "testsupport/TempDirTest.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using objweave::Binder;
using objweave::ClassRegister;
using objweave::JsonBind;
using objweave::Object;
using namespace objweavetest;

namespace {

// Number of Order objects alive. Tests compare it with zero after a failed read to show that
// records decoded before the failure were destroyed.
int liveOrders = 0;

struct Order {
  std::string id;
  int quantity = 1;
  Order() { ++liveOrders; }
  // Copies must be counted too: a vector copies its elements when it grows, and each copy is
  // destroyed later. With an implicit copy constructor the count would fall below the true number.
  Order(const Order& other) : id(other.id), quantity(other.quantity) { ++liveOrders; }
  ~Order() { --liveOrders; }
  void setBind(Binder* binder, bool) {
    // The id is required, while quantity below stays 1 when it is absent.
    binder->bind("id", id, nullptr);
    binder->bind("quantity", quantity, &quantity);
  }
};

struct FileStep : Object {
  int rounds = 1;
  void setBind(Binder* binder, bool) { binder->bind("rounds", rounds, &rounds); }
};

struct FileConf {
  std::string name = "default";
  std::vector<boost::shared_ptr<FileStep>> modules;
  void setBind(Binder* binder, bool) {
    binder->bind("name", name, &name);
    binder->bindDynamicTypeImp("modules", modules, nullptr);
  }
};

using JsonBindFile = testsupport::TempDirTest;

// Runs the library's reader on the same text to get the messages a failed read should contain. The
// last argument makes it collect comments.
std::string readerMessages(const std::string& text) {
  Json::Reader reader;
  Json::Value ignored;
  reader.parse(text, ignored, true);
  return reader.getFormattedErrorMessages();
}

}  // namespace

TEST_F(JsonBindFile, UnreadableFilesNameThePathOnce) {
  JsonBind bind;
  testing::internal::CaptureStdout();
  EXPECT_EQ(parseErrorOf([&] { bind.decodeFile<FileConf>("missing.json"); }), " Can not open file [missing.json]");
  EXPECT_EQ(parseErrorOf([&] { bind.decodeFile("missing.json"); }), " Can not open file [missing.json]");
  // A file that cannot be opened prints nothing, whereas the malformed file below prints the
  // parser's messages as well as throwing them.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  const std::string broken = "{\"modules\": [\n  {\"step\": {}},\n";
  writeFile("broken.json", broken);
  FileConf* conf = nullptr;
  testing::internal::CaptureStdout();
  const std::string error = parseErrorOf([&] { conf = bind.decodeFile<FileConf>("broken.json"); });
  const std::string messages = readerMessages(broken);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to parse, " + messages + "\n");
  EXPECT_EQ(error, "broken.json " + messages);
  EXPECT_EQ(conf, nullptr);

  // A decoding error still has the file at the head of its key path, once.
  writeFile("bad.json", R"({"modules": 5})");
  const std::string decoding = parseErrorOf([&] { bind.decodeFile<FileConf>("bad.json"); });
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test. In
  // the next check the first and last match coincide, which proves the name occurs once.
  EXPECT_EQ(0u, decoding.rfind("bad.json.modules", 0)) << decoding;
  EXPECT_EQ(decoding.find("bad.json"), decoding.rfind("bad.json")) << decoding;
}

TEST_F(JsonBindFile, ListFilesReportElementPositions) {
  writeFile("orders.json", R"([{"id": "a"}, {"id": "b"}, {"id": "c"}, {"id": "d", "extra": 1}])");
  writeFile("noid.json", R"([{"id": "a"}, {"quantity": 2}])");
  writeFile("object.json", R"({"id": "a"})");
  writeFile("empty.json", "[]");
  JsonBind strict;
  // Positions count from zero, so the extra key in the fourth record is reported at [3].
  EXPECT_EQ(parseErrorOf([&] { strict.decodeFile<std::vector<Order>>("orders.json"); }),
            "orders.json.[3] unknown json key:[extra]");
  EXPECT_EQ(parseErrorOf([&] { strict.decodeFile<std::vector<Order>>("noid.json"); }), "noid.json.[1].id not found");
  EXPECT_EQ(parseErrorOf([&] { strict.decodeFile<std::vector<Order>>("object.json"); }),
            "object.json should be a list");
  EXPECT_EQ(liveOrders, 0);

  // The returned vector belongs to the caller, hence the unique_ptr.
  std::unique_ptr<std::vector<Order>> empty(strict.decodeFile<std::vector<Order>>("empty.json"));
  EXPECT_TRUE(empty->empty());

  JsonBind lenient;
  lenient.getDecodeBinder().setLenient(true);
  std::unique_ptr<std::vector<Order>> orders(lenient.decodeFile<std::vector<Order>>("orders.json"));
  ASSERT_EQ(orders->size(), 4u);
  EXPECT_EQ((*orders)[3].id, "d");
}

TEST_F(JsonBindFile, RecordPointerListsOwnNothingHalfRead) {
  writeFile("good.json", R"([{"id": "a", "quantity": 3}, {"id": "b"}])");
  writeFile("bad.json", R"([{"id": "a"}, {"id": "b"}, {"quantity": 1}])");
  JsonBind bind;
  std::vector<Order*>* bad = nullptr;
  // Two records are complete when the third fails for want of an id. The reader has to delete
  // both, since the caller receives no list through which to free them.
  EXPECT_EQ(parseErrorOf([&] { bad = bind.decodeFile<std::vector<Order*>>("bad.json"); }), "bad.json.[2].id not found");
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(liveOrders, 0);

  std::unique_ptr<std::vector<Order*>> good(bind.decodeFile<std::vector<Order*>>("good.json"));
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[0]->quantity, 3);
  EXPECT_EQ((*good)[1]->quantity, 1);
  // The unique_ptr frees the vector but not the records it points to, so on success the caller
  // deletes those itself.
  for (Order* order : *good) delete order;
  EXPECT_EQ(liveOrders, 0);
}

TEST_F(JsonBindFile, RecordFilesWithCommentsDefaultsAndRegisters) {
  writeFile("conf.json", "// the chain\n{\"modules\": [{\"step\": {\"rounds\": 2}}, {\"unknown\": {}}]}\n");
  writeFile("extra.json", R"({"modules": [], "typo": 1})");
  // Declared before the JsonBind that is given its address, so it is destroyed after it.
  ClassRegister reg;
  reg.regClass<FileStep>("step");

  JsonBind bind;
  bind.getDecodeBinder().setClassRegister(&reg);
  testing::internal::CaptureStdout();
  // JsonBind refuses an unknown class at the element's index without being told to. A bare
  // JsonDecodeBinder names just the list.
  EXPECT_EQ(parseErrorOf([&] { bind.decodeFile<FileConf>("conf.json"); }), "conf.json.modules.1 unknown miss register");
  EXPECT_EQ(parseErrorOf([&] { bind.decodeFile<FileConf>("extra.json"); }), "extra.json unknown json key:[typo]");

  // Lenient reading passes over a key nothing binds, never over a class no
  // register holds.
  bind.getDecodeBinder().setLenient(true);
  EXPECT_EQ(parseErrorOf([&] { bind.decodeFile<FileConf>("conf.json"); }), "conf.json.modules.1 unknown miss register");
  // The temporary unique_ptr lives to the end of the statement, so the list is still there to be
  // examined and the record is freed afterwards.
  EXPECT_TRUE(std::unique_ptr<FileConf>(bind.decodeFile<FileConf>("extra.json"))->modules.empty());

  // An owner that lets unknown classes go gets the element dropped.
  bind.getDecodeBinder().setRefusesUnknownClasses(false);
  std::unique_ptr<FileConf> conf(bind.decodeFile<FileConf>("conf.json"));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(conf->name, "default");
  ASSERT_EQ(conf->modules.size(), 1u);
  EXPECT_EQ(conf->modules[0]->rounds, 2);
  // Reading the plain value involves no register, so both elements are present.
  EXPECT_EQ(bind.decodeFile("conf.json")["modules"].size(), 2u);
}

// A text nested deeper than the JSON library's reader goes is malformed like
// any other, and every whole-file reader names the file with the library's
// reason, a list file read record by record too.
TEST_F(JsonBindFile, NestingBeyondTheReadersLimitNamesTheFile) {
  // One outer bracket around 10000 more makes 10001 levels.
  const std::string deep = "[" + std::string(10000, '[') + std::string(10000, ']') + "]";
  const std::string reason = libraryMessage([&] {
    Json::Value ignored;
    Json::Reader().parse(deep, ignored, true);
  });
  // libraryMessage yields "<no error>" when nothing is thrown. Without this guard, a library that
  // accepted the text would leave the rows below with a meaningless expectation.
  ASSERT_NE("<no error>", reason) << "the library reads this deep now; make the text deeper";
  writeFile("deep.json", deep);
  // The first record is well formed and the nesting starts in the second, so the failure comes
  // after a record that can be read.
  writeFile("deep-record.json", "[{\"id\": \"a\"}, {\"id\": " + deep + "}]");
  struct Row {
    const char* reader;
    const char* path;
    std::function<void()> read;
  };
  const std::vector<Row> rows = {
      {"the value", "deep.json", [] { JsonBind().decodeFile("deep.json"); }},
      {"a record", "deep.json", [] { delete JsonBind().decodeFile<FileConf>("deep.json"); }},
      {"a list", "deep-record.json", [] { delete JsonBind().decodeFile<std::vector<Order>>("deep-record.json"); }},
      {"a list by records", "deep-record.json",
       [] {
         objweave::JsonListFile file = objweave::JsonListFile::read("deep-record.json");
         // Records are parsed when asked for, so the loop has to request them to reach the deep
         // one.
         for (Json::ArrayIndex i = 0; i < file.size(); ++i) file.record(i);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reader);
    testing::internal::CaptureStdout();
    const std::string error = parseErrorOf(row.read);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(row.path) + " " + reason + "\n", error);
  }
  EXPECT_EQ(liveOrders, 0);
}
