/*
 * Resolves identifiers in JSON to objects that already exist, through tables the caller registers
 * on the decoder by value type, and writes such references back as identifiers. Tables owns the
 * objects and maps, decodeLink registers them on a fresh decoder and decodes into a Link, and the
 * Link ends up pointing at the same objects. The tables must therefore outlive both the decoder
 * and any use of the Link. The tests compare pointers, not contents, along with error texts and
 * printed lines.
 */
#include "BindTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using objweave::Binder;
using objweave::JsonDecodeBinder;
using objweave::typeKey;
using namespace objweavetest;

namespace {

// Stands in for the kernel's operation interface: its key text is its id
// unless a derived class says otherwise.
struct IOperation {
  virtual ~IOperation() = default;
  virtual std::string getId() const = 0;
  virtual std::string getKeyStr() const { return getId(); }
};

// Leaves getKeyStr alone, so an operation is written under its id.
struct Operation : IOperation {
  explicit Operation(std::string id) : m_id(std::move(id)) {}
  std::string getId() const override { return m_id; }
  std::string m_id;
};

// A referenced class without getKeyStr names itself through the traits.
struct Product {
  std::string code;
};

}  // namespace

// The specialization has to stand outside the unnamed namespace, in a scope that encloses
// objweave, and before the code in Link that makes use of it.
template <>
struct objweave::ForeignKeyTraits<Product> {
  static std::string keyOf(const Product& product) { return product.code; }
};

namespace {

// The raw pointers own nothing; they point at entries of the registered tables.
struct Link {
  IOperation* operation = nullptr;
  boost::shared_ptr<Product> product;
  std::vector<IOperation*> previous;
  IOperation* fallback = nullptr;
  IOperation* optional = nullptr;
  void setBind(Binder* binder, bool) {
    binder->bindForeginKey("operation", operation, nullptr);
    binder->bindForeginKey("product", product, nullptr);
    // The list is its own default, which makes the key optional and keeps the present contents
    // when it is absent.
    binder->bindForeginKey("previous", previous, &previous);
    // The default is the address of another member, so a test sets fallback before decoding to
    // choose what an absent key gives.
    binder->bindForeginKey("optional", optional, &fallback);
  }
};

struct Tables {
  Operation a{"a"}, b{"b"}, twelve{"12"};
  // The "null" entry exists but holds a null pointer, which separates a key that is missing from
  // one that leads to no object. The map points at this struct's own members, so a copy would
  // still refer to the original's operations.
  std::map<std::string, IOperation*> operations{{"a", &a}, {"b", &b}, {"12", &twelve}, {"null", nullptr}};
  std::map<std::string, boost::shared_ptr<Product>> products{
      {"p1", boost::make_shared<Product>(Product{"p1"})}, {"empty", boost::shared_ptr<Product>()}};

  // The decoder keeps referring to these maps instead of copying them, so they have to stay alive
  // while it is in use.
  void registerOn(JsonDecodeBinder& decoder) {
    decoder.regForeignTable(&operations);
    decoder.regForeignTable(&products);
  }
};

void decodeLink(const std::string& json, Link& link, Tables& tables) {
  JsonDecodeBinder decoder;
  tables.registerOn(decoder);
  JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(json), &link, &decoder);
}

}  // namespace

TEST(ForeignKey, ErrorsCarryTheKeyAndPrintWhatIsMissing) {
  struct Case {
    const char* json;
    std::string error;
    std::string printed;
  };
  // Keys are matched by exact case, so "A" does not find "a". A JSON null is read as empty text,
  // which leaves two blanks in the error where the key would stand. The text "null" finds its
  // entry, and the null pointer in it is refused with a different printed line. The printed lines
  // end without a line break.
  const std::vector<Case> cases = {
      {R"({"product": "p1"})", "operation not found", ""},
      {R"({"operation": "nope", "product": "p1"})", "operation nope foregin key missing", "ERROR, Can not found nope"},
      {R"({"operation": "A", "product": "p1"})", "operation A foregin key missing", "ERROR, Can not found A"},
      {R"({"operation": null, "product": "p1"})", "operation  foregin key missing", "ERROR, Can not found "},
      {R"({"operation": "null", "product": "p1"})", "operation null foregin key missing", "can not find foreign obj null"},
      {R"({"operation": {}, "product": "p1"})",
       "operation " + libraryMessage([] { Json::Value(Json::objectValue).asString(); }), ""},
      {R"({"operation": "a", "product": "p2"})", "product p2 foregin key missing", "ERROR, Can not found p2"},
      {R"({"operation": "a", "product": "p1", "previous": "a"})", "previous should be a list", ""},
      {R"({"operation": "a", "product": "p1", "previous": ["a", "b", "a", "b", "z"]})", "previous z foregin key missing",
       "ERROR, Can not found z"},
  };
  for (const Case& c : cases) {
    Tables tables;
    Link link;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parseErrorOf([&] { decodeLink(c.json, link, tables); }), c.error) << c.json;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.json;
  }

  // Elements resolved before a failing one stay appended.
  Tables tables;
  Link link;
  testing::internal::CaptureStdout();
  // The returned error is ignored, since this part is about the state in which the failed call
  // leaves the link.
  parseErrorOf([&] { decodeLink(R"({"operation": "a", "product": "p1", "previous": ["a", "z"]})", link, tables); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(link.previous, std::vector<IOperation*>{&tables.a});
}

TEST(ForeignKey, ResolvesAppendsAndKeepsTablesApart) {
  Tables tables;
  Link link;
  link.previous = {&tables.b};
  // The number 12 is converted to the text "12" before the lookup. The product "empty" finds a
  // null shared pointer, which is accepted, unlike a null raw pointer.
  decodeLink(R"({"operation": 12, "product": "empty", "previous": ["a", "12"]})", link, tables);
  EXPECT_EQ(link.operation, &tables.twelve);
  EXPECT_FALSE(link.product);  // an empty shared entry is no error
  EXPECT_EQ(link.previous, (std::vector<IOperation*>{&tables.b, &tables.a, &tables.twelve}));
  EXPECT_EQ(link.optional, nullptr);

  // Defaults apply only to absent keys; a list default replaces the list.
  Link defaults;
  defaults.fallback = &tables.b;
  // Decoding without the key must leave this one entry; appending the default to the list would
  // give it twice.
  defaults.previous = {&tables.a};
  decodeLink(R"({"operation": "a", "product": "p1"})", defaults, tables);
  EXPECT_EQ(defaults.optional, &tables.b);
  EXPECT_EQ(defaults.previous, std::vector<IOperation*>{&tables.a});

  // Raw-pointer and shared-pointer tables are separate registrations.
  JsonDecodeBinder decoder;
  std::map<std::string, IOperation*> rawOnly{{"p1", &tables.a}};
  decoder.regForeignTable(&rawOnly);
  Link separate;
  // With no table for the product's type, the error names the type rather than the identifier
  // "p1", although the raw table does hold an entry "p1".
  EXPECT_EQ(parseErrorOf([&] {
              JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(R"({"operation": "p1", "product": "p1"})"),
                                                                  &separate, &decoder);
            }),
            "product " + typeKey<boost::shared_ptr<Product>>() + " foregin key missing");
  // Operation is bound before product, so it is already resolved when the product fails.
  EXPECT_EQ(separate.operation, &tables.a);

  // Tables refer to the caller's map: later entries are found; a second
  // registration for a type replaces the first.
  Operation late("late");
  rawOnly["late"] = &late;
  EXPECT_EQ(decoder.getForeignObj<IOperation*>("late"), &late);
  std::map<std::string, IOperation*> replacement{{"x", &tables.b}};
  decoder.regForeignTable(&replacement);
  EXPECT_EQ(decoder.getForeignObj<IOperation*>("x"), &tables.b);
  testing::internal::CaptureStdout();
  // The entry "late" is still in rawOnly, but the replacement table is the one consulted now.
  EXPECT_THROW(decoder.getForeignObj<IOperation*>("late"), objweave::ForeginKeyMissingException);
  testing::internal::GetCapturedStdout();

  // A table may hold plain values as well as pointers.
  std::map<std::string, int> plain{{"one", 1}};
  decoder.regForeignTable(&plain);
  EXPECT_EQ(decoder.getForeignObj<int>("one"), 1);
}

TEST(ForeignKey, WrittenIdentifiersReadBackToTheSameObjects) {
  Tables tables;
  Link link;
  link.operation = &tables.twelve;
  link.product = tables.products["p1"];
  link.previous = {&tables.a, &tables.b};
  const Json::Value written = encodeOf(link);
  // The null optional reference is left out of the written object instead of appearing as null.
  EXPECT_EQ(written, parseJson(R"({"operation": "12", "product": "p1", "previous": ["a", "b"]})"));

  Link back;
  decodeLink(written.toStyledString(), back, tables);
  EXPECT_EQ(back.operation, link.operation);
  // Compares addresses, so an equal copy of the product would not pass.
  EXPECT_EQ(back.product, link.product);
  EXPECT_EQ(back.previous, link.previous);
}
