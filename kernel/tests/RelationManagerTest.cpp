// Extra predecessor relations and groups that operation selection consults,
// and the grouping of operations by their input group key.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "fakes/LinkedOperation.h"
#include "kernel/manager/OperationsGroupManager.h"
#include "kernel/manager/RelationManager.h"

namespace {

using fakes::LinkedOperation;
using kernel::RelationManager;

TEST(RelationManager, PredecessorsOfAnOperationOrOfItsGroup) {
  auto a = LinkedOperation::make("A");
  auto b = LinkedOperation::make("B");
  auto c = LinkedOperation::make("C");
  auto d = LinkedOperation::make("D");
  RelationManager manager;

  // no relations: every operation may go, grouped or not
  manager.addGroup({b.get(), c.get()});
  EXPECT_TRUE(manager.isPrevAssigned(a.get()));
  EXPECT_TRUE(manager.isPrevAssigned(b.get()));
  EXPECT_TRUE(manager.findPrev(b.get()).empty());

  // C waits for A, and so does B through its group
  manager.setPrev(c.get(), {a.get()});
  ASSERT_EQ(1u, manager.findPrev(b.get()).size());
  EXPECT_EQ((RelationManager::OperationList{a.get()}), *manager.findPrev(b.get())[0]);
  EXPECT_FALSE(manager.isPrevAssigned(b.get()));
  EXPECT_FALSE(manager.isPrevAssigned(c.get()));
  EXPECT_TRUE(manager.isPrevAssigned(d.get()));
  a->allAssigned = true;
  EXPECT_TRUE(manager.isPrevAssigned(b.get()));

  // a second list replaces the first
  manager.setPrev(c.get(), {d.get()});
  EXPECT_EQ((RelationManager::OperationList{d.get()}), *manager.findPrev(c.get())[0]);
  EXPECT_FALSE(manager.isPrevAssigned(b.get()));

  // an ungrouped operation has only its own list; setRelation replaces all
  manager.setRelation({{d.get(), {a.get(), c.get()}}});
  EXPECT_TRUE(manager.findPrev(c.get()).empty());
  EXPECT_FALSE(manager.isPrevAssigned(d.get()));
  c->allAssigned = true;
  EXPECT_TRUE(manager.isPrevAssigned(d.get()));
}

TEST(RelationManager, GroupsListEveryMemberOfEveryGroupJoined) {
  auto a = LinkedOperation::make("A");
  auto b = LinkedOperation::make("B");
  auto c = LinkedOperation::make("C");
  RelationManager manager;
  manager.addGroup({a.get(), b.get()});
  manager.addGroup({b.get(), c.get()});
  manager.setRelation({{a.get(), {c.get()}}, {c.get(), {a.get()}}});
  // B's entry lists A, B, B, C: the lists of A and C are both collected, in that order
  const auto lists = manager.findPrev(b.get());
  ASSERT_EQ(2u, lists.size());
  EXPECT_EQ((RelationManager::OperationList{c.get()}), *lists[0]);
  EXPECT_EQ((RelationManager::OperationList{a.get()}), *lists[1]);
  EXPECT_EQ(1u, manager.findPrev(a.get()).size());
}

TEST(OperationsGroupManager, GroupsByKeyInListOrder) {
  auto first = LinkedOperation::make("first");
  auto second = LinkedOperation::make("second");
  auto loose = LinkedOperation::make("loose");
  auto other = LinkedOperation::make("other");
  first->group.reset(new std::string("g1"));
  second->group.reset(new std::string("g1"));
  other->group.reset(new std::string("g2"));
  kernel::OperationsGroupManager manager;
  manager.setOperations({first, second, loose, boost::shared_ptr<aps::Operation>(), other});

  const std::vector<aps::Operation*>* g1 = manager.findGroup("g1");
  ASSERT_NE(nullptr, g1);
  EXPECT_EQ((std::vector<aps::Operation*>{first.get(), second.get()}), *g1);
  ASSERT_NE(nullptr, manager.findGroup("g2"));
  EXPECT_EQ(nullptr, manager.findGroup("g3"));
  EXPECT_EQ(nullptr, manager.findGroup(""));

  // a second call appends again
  manager.setOperations({first});
  EXPECT_EQ((std::vector<aps::Operation*>{first.get(), second.get(), first.get()}), *manager.findGroup("g1"));
}

}  // namespace
