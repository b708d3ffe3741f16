/*
 * Checks the table that maps class names to factories, from registration through creation by name
 * to writing the object back as JSON. Lookup ignores case, and the first factory registered under
 * a name stays, both for repeated registration and for a merge. A created object carries the name
 * it was asked for and the JSON it came from, which lets its output be fed back to the register.
 * createObj returns a raw pointer that the tests take over in a unique_ptr.
 */
#include "BindTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using objweave::ClassMissRegException;
using objweave::ClassRegister;
using objweave::JsonDecodeBinder;
using objweave::Object;
using objweave::typeNameWithoutStar;
using namespace objweavetest;

namespace {

// Counts the widgets alive, so a test can tell whether a failed creation left one behind.
int liveWidgets = 0;

struct Widget : Object {
  int size = 3;
  std::string label = "w";
  double ratio = 0.5;
  bool on = false;
  std::vector<std::string> tags;

  Widget() { ++liveWidgets; }
  // Written out by hand so that copies are counted too; the destructor would otherwise take the
  // count below zero. A member added to Widget must be added here as well, or copies lose its
  // value.
  Widget(const Widget& other) : Object(other), size(other.size), label(other.label), ratio(other.ratio), on(other.on), tags(other.tags) {
    ++liveWidgets;
  }
  ~Widget() override { --liveWidgets; }

  void setBind(objweave::Binder* binder, bool) {
    binder->bind("size", size, &size);
    binder->bind("label", label, &label);
    binder->bind("ratio", ratio, &ratio);
    binder->bind("on", on, &on);
    binder->bind("tags", tags, &tags);
  }
};

struct RegisteredGadget : Object {
  int count = 0;
  void setBind(objweave::Binder* binder, bool) { binder->bind("count", count, &count); }
};

// A class of the record form: built from its settings record and keeping it.
struct Recorded : Object {
  // level may be left out and stays 2. name is required in spite of its initial "r", so reading {}
  // fails with "name not found".
  struct Data4Bind {
    int level = 2;
    std::string name = "r";
    void setBind(objweave::Binder* binder, bool) {
      binder->bind("level", level, &level);
      binder->bind("name", name, nullptr);
    }
  };
  explicit Recorded(const Data4Bind& data) : m_data(data) {}
  const Data4Bind& getData4Bind() const { return m_data; }
  Data4Bind m_data;
};

// The child is created by name, so reading one needs a decoder that has a class register.
struct Holder : Object {
  boost::shared_ptr<Object> child;
  void setBind(objweave::Binder* binder, bool) { binder->bindDynamicTypeImp("child", child, nullptr); }
};

// The duplicate message names the factory types and not the classes, so the expected text is built
// from typeid.
template <class F>
std::string factoryName() {
  return typeNameWithoutStar(typeid(objweave::ObjFactoryT<F>));
}

}  // namespace

TEST(ClassRegister, DuplicateNameInOtherCaseKeepsFirstAndPrintsOnce) {
  ClassRegister reg;
  testing::internal::CaptureStdout();
  reg.regClass<Widget>("Foo");
  reg.regClass<RegisteredGadget>("foo");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Error foo alread registered " + factoryName<Widget>() + " when register " + factoryName<RegisteredGadget>());
  EXPECT_EQ(reg.getTable().size(), 1u);

  // "fOo" finds the factory registered as "Foo", and the object keeps the spelling of the request.
  std::unique_ptr<Object> created(reg.createObj<Object>("fOo", parseJson("{}"), nullptr));
  EXPECT_NE(dynamic_cast<Widget*>(created.get()), nullptr);
  EXPECT_EQ(created->getObjGenName(), "fOo");
}

TEST(ClassRegister, CreatedObjectKeepsItsNameAndRecord) {
  ClassRegister reg;
  reg.regClass<Widget>("Widget", parseJson(R"({"size": 1})"));
  std::unique_ptr<Widget> created(reg.createObj<Widget>("Widget", parseJson("{}"), nullptr));
  // Registration defaults are recorded, never applied: the constructor decides.
  EXPECT_EQ(created->size, 3);
  EXPECT_EQ(created->getObjGenName(), "Widget");
  // Registration defaults go under "baseProperty" and the JSON given at creation under
  // "originParameter", which is why size 1 appears here while the member stays 3.
  EXPECT_EQ(created->getObjProperty(), parseJson(R"({"baseProperty": {"size": 1}, "originParameter": {}})"));
  EXPECT_EQ(created->getJsonValue4Bind(),
            parseJson(R"({"Widget": {"size": 3, "label": "w", "ratio": 0.5, "on": false, "tags": []}})"));
  // The factory reports the wrapper type around Widget, not Widget itself.
  EXPECT_EQ(reg.getObjFactory("WIDGET")->getTypeIdName(), typeid(objweave::ObjWrapperT<Widget>).name());
}

// Made without a register, the object has no given name and no record, so it falls back to its
// type name and null JSON.
TEST(ClassRegister, PlainObjectAnswersWithItsTypeName) {
  Widget plain;
  EXPECT_EQ(plain.getObjGenName(), typeNameWithoutStar(typeid(Widget)));
  EXPECT_TRUE(plain.getJsonValue4Bind().isNull());
  EXPECT_TRUE(plain.getObjProperty().isNull());
}

TEST(ClassRegister, MissingClassesAndWrongTypes) {
  ClassRegister reg;
  reg.regClass<Widget>("widget");
  reg.regClass<RegisteredGadget>("a");

  testing::internal::CaptureStdout();
  EXPECT_EQ(parseErrorOf([&] { reg.createObj<Object>("NoSuch", parseJson("{}"), nullptr); }),
            " NoSuch miss register");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR can not find class 'NoSuch'\n");

  // The name is known but its object is not a RegisteredGadget. This throws as well, yet prints
  // nothing, unlike an unregistered name.
  testing::internal::CaptureStdout();
  EXPECT_THROW(reg.createObj<RegisteredGadget>("widget", parseJson("{}"), nullptr), ClassMissRegException);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  // Null or empty JSON holds no class name, which counts as no object: a null pointer without
  // error or output.
  EXPECT_EQ(reg.createObj<Object>(Json::Value(), nullptr), nullptr);
  EXPECT_EQ(reg.createObj<Object>(parseJson("{}"), nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // With several members the smallest name is taken.
  std::unique_ptr<Object> first(reg.createObj<Object>(parseJson(R"({"widget": {}, "a": {"count": 4}})"), nullptr));
  ASSERT_NE(dynamic_cast<RegisteredGadget*>(first.get()), nullptr);
  EXPECT_EQ(dynamic_cast<RegisteredGadget*>(first.get())->count, 4);
}

TEST(ClassRegister, FailedDecodingLeavesNoObject) {
  ClassRegister reg;
  reg.regClass<Widget>("widget");
  reg.regClass<Recorded>("recorded");
  reg.regClass<Holder>("holder");

  // A null decoder is strict and has no class register.
  EXPECT_EQ(parseErrorOf([&] { reg.createObj<Widget>("widget", parseJson(R"({"bogus": 1})"), nullptr); }),
            " unknown json key:[bogus]");
  EXPECT_EQ(parseErrorOf([&] { reg.createObj<Widget>("widget", parseJson(R"({"size": "abc"})"), nullptr); }),
            "size cant not parse [abc] as int");
  // Both failed reads of a Widget must have destroyed whatever they built. The count also relies
  // on the other tests releasing their widgets.
  EXPECT_EQ(liveWidgets, 0);
  EXPECT_EQ(parseErrorOf([&] { reg.createObj<Recorded>("recorded", parseJson("{}"), nullptr); }), "name not found");
  EXPECT_EQ(parseErrorOf([&] { reg.createObj<Holder>("holder", parseJson(R"({"child": {"widget": {}}})"), nullptr); }),
            "child no class register");

  // A lenient decoder ignores what no class binds.
  JsonDecodeBinder lenient;
  lenient.setLenient(true);
  // This decoder has no class register either, which does no harm because Widget binds no member
  // that is created by name.
  std::unique_ptr<Widget> widget(reg.createObj<Widget>("widget", parseJson(R"({"bogus": 1, "size": 5})"), &lenient));
  EXPECT_EQ(widget->size, 5);
}

TEST(ClassRegister, BackupRestoresAndMergeKeepsOwnFactories) {
  ClassRegister reg;
  reg.regClass<Widget>("widget");
  {
    // The table is restored when the handle is destroyed, so it must be a named variable that
    // lives to the end of the block.
    auto handle = reg.backup();
    reg.regClass<RegisteredGadget>("gadget");
    EXPECT_EQ(reg.getTable().count("gadget"), 1u);
  }
  EXPECT_EQ(reg.getTable().count("gadget"), 0u);
  EXPECT_EQ(reg.getTable().count("widget"), 1u);

  ClassRegister other;
  // Collides with "widget" when merged, because case is ignored. "Gadget" is new to the target and
  // is taken over.
  other.regClass<RegisteredGadget>("Widget");
  other.regClass<RegisteredGadget>("Gadget");
  testing::internal::CaptureStdout();
  reg.merge(other);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error widget alread registered " + factoryName<Widget>() + " when register " + factoryName<RegisteredGadget>());
  std::unique_ptr<Object> widget(reg.createObj<Object>("widget", parseJson("{}"), nullptr));
  EXPECT_NE(dynamic_cast<Widget*>(widget.get()), nullptr);
  std::unique_ptr<Object> gadget(reg.createObj<Object>("GADGET", parseJson("{}"), nullptr));
  EXPECT_NE(dynamic_cast<RegisteredGadget*>(gadget.get()), nullptr);
  // Merging copies entries and leaves the source with both of its own.
  EXPECT_EQ(other.getTable().size(), 2u);
}

// An object created by name from JSON, written back and created again from
// that output has the same name and settings, in both bindable forms.
TEST(ClassRegister, RoundTripThroughOwnOutput) {
  ClassRegister reg;
  reg.regClass<Widget>("Widget");
  reg.regClass<Recorded>("Recorded");
  JsonDecodeBinder decoder;
  decoder.setClassRegister(&reg);

  // The class name is in lower case, unlike the registered "Widget", and the flag is a text, so
  // the trip also covers name spelling and conversion from strings.
  const Json::Value source =
      parseJson(R"({"widget": {"size": 9, "label": "x", "ratio": 1.25, "on": "true", "tags": ["b", "a"]}})");
  std::unique_ptr<Widget> first(reg.createObj<Widget>(source, &decoder));
  const Json::Value written = first->getJsonValue4Bind();
  std::unique_ptr<Widget> second(reg.createObj<Widget>(written, &decoder));
  EXPECT_EQ(second->getObjGenName(), "widget");
  EXPECT_EQ(second->size, 9);
  EXPECT_EQ(second->label, "x");
  EXPECT_EQ(second->ratio, 1.25);
  EXPECT_TRUE(second->on);
  EXPECT_EQ(second->tags, (std::vector<std::string>{"b", "a"}));
  // Writing the second object gives the same JSON as the first, so a further round trip would
  // change nothing.
  EXPECT_EQ(second->getJsonValue4Bind(), written);

  std::unique_ptr<Recorded> record(reg.createObj<Recorded>(parseJson(R"({"Recorded": {"name": "n"}})"), &decoder));
  // level was not in the input; its default 2 is written out explicitly, so the next read no
  // longer depends on the default.
  EXPECT_EQ(record->getJsonValue4Bind(), parseJson(R"({"Recorded": {"level": 2, "name": "n"}})"));
  std::unique_ptr<Recorded> again(reg.createObj<Recorded>(record->getJsonValue4Bind(), &decoder));
  EXPECT_EQ(again->m_data.level, 2);
  EXPECT_EQ(again->m_data.name, "n");
}
