/*
 * Binds switch-over records in two forms: a template with one prev and one next side, and a V2
 * form for specs that holds a list of specs and a list of switch infos. Both read their kind
 * through bindType. The template also derives the key under which a record is compared, once both
 * sides are bound.
 */
#include "kernel/obj/SwitchDurInfo.h"

#include <string>

#include "objweave/Binder.h"

namespace aps {

// Indexed by SwitchTypeEnum::Type and cast back from the index in bindType, so the order must
// match the enumerators.
const char* SwitchTypeEnum::enum_str_info[] = {"CLEANING_DISINFECTION", "CLEANING_ACCESSORIES", "TOOLS", "SPECIAL"};

namespace {

// Plants write kinds of their own (and the known words in other cases) into
// these files; such a record still holds a valid switch-over, so it keeps the
// default kind instead of failing the whole file.
void bindType(objweave::Binder* binder, SwitchTypeEnum::Type& type) {
  // Starts from the current kind, so that encoding has the right word to write.
  std::string word = SwitchTypeEnum::enum_str_info[type];
  const std::string fallback = SwitchTypeEnum::enum_str_info[SwitchTypeEnum::CLEANING_DISINFECTION];
  binder->bind("type", word, &fallback);
  // The default is set before the loop, so a word without an exact match, such as "tools", leaves
  // it standing. When encoding, the word still names the old kind and the loop restores it.
  type = SwitchTypeEnum::CLEANING_DISINFECTION;
  for (int value = 0; value < SwitchTypeEnum::enum_str_info_len; ++value) {
    if (word == SwitchTypeEnum::enum_str_info[value]) type = static_cast<SwitchTypeEnum::Type>(value);
  }
}

}  // namespace

template <class T>
void SwitchDurInfo<T>::setBind(objweave::Binder* binder, bool) {
  // The default for a record without a priority is the largest int; the V2 form gives bind no
  // default for it.
  const int highest = std::numeric_limits<int>::max();
  binder->bind("resourceGroupId", resourceGroupId);
  binder->bind("resourceId", resourceId, nullptr);
  binder->bind("priority", priority, &highest);
  binder->bind("prev", prev, nullptr);
  binder->bind("next", next, nullptr);
  bindType(binder, type);
  // Must come after the binds of prev and next, whose fields it joins: series A with product 1,
  // then series A with product 2, gives "A1A2".
  key = prev.getKey() + next.getKey();
}

// The template's body is in this source file, so a further kind of side needs its own
// instantiation here.
template class SwitchDurInfo<Switch4Product>;
template class SwitchDurInfo<Switch4Tool>;
template class SwitchDurInfo<Switch4Spec>;

void SwitchDurInfoForSpecV2::Spec::setBind(objweave::Binder* binder, bool) {
  binder->bind("key", key, nullptr);
  binder->bind("name", name, nullptr);
  binder->bind("prev", prev, nullptr);
  binder->bind("next", next, nullptr);
}

void SwitchDurInfoForSpecV2::SwitchInfo::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("effective", effective, nullptr);
  SwitchBase::setBind(binder, decoding);
}

void SwitchDurInfoForSpecV2::setBind(objweave::Binder* binder, bool) {
  binder->bind("resourceGroupId", resourceGroupId);
  binder->bind("resourceId", resourceId, nullptr);
  binder->bind("priority", priority, nullptr);
  bindType(binder, type);
  binder->bind("specs", specs, nullptr);
  binder->bind("switchInfos", switchInfos, nullptr);
}

}  // namespace aps
