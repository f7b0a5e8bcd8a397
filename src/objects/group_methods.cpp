/*
 * Carries out the methods of object groups, plain and radio. Membership is held twice, in the
 * group's member list and in a group word on the member, and addMember, leaveGroup and freeGroup
 * each deal with a part of that link. runGroupMethod finds the group and picks the action by
 * method number; createGroup allocates a group and can fill it through the same addMembers.
 * Showing a radio group ends in checkRadioMember, which makes one member on and the others off.
 */
#include "objects/group_methods.h"

#include <algorithm>

#include "objects/attribute_tables.h"
#include "objects/control_attributes.h"
#include "objects/control_realise.h"
#include "objects/object_display.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "toolkit/controls.h"

namespace korvel {

namespace {

constexpr int32_t kGroupAttribute = 1;
constexpr int32_t kOnAttribute = 2;

bool isButton(ControlType t) {
  return t == ControlType::pushButton || t == ControlType::radioButton || t == ControlType::checkBox;
}

// The group word of the member that names its group: the slot's for plain groups, the button's
// for radio groups.
int32_t& groupWordOf(ObjectSlot& member, const GroupSlot& group) {
  // The radio branch follows `member.control` without a test, so the member must have a control.
  return group.isRadio() ? member.control->buttonGroup : member.group;
}

// Edits the list alone and leaves the member's own word as it is; addMember overwrites that word
// next. A group that no longer exists is passed over.
void removeMember(int32_t groupId, int32_t memberId) {
  GroupSlot* group = liveGroup(groupId);
  if (group == nullptr) return;
  std::erase(group->members, memberId);
}

// Members must be live; a radio group takes only buttons. An object in another group moves.
void addMember(int32_t groupId, GroupSlot& group, int32_t memberId) {
  ObjectSlot& member = validObject(memberId);
  // Must come before groupWordOf, which relies on the control being there.
  if (group.isRadio() && !(member.control && isButton(member.control->controlType))) {
    RaiseError(err::kUnknownControlType);
  }
  // Adding a member twice changes nothing, and it keeps its first position.
  if (std::find(group.members.begin(), group.members.end(), memberId) != group.members.end()) return;
  int32_t& word = groupWordOf(member, group);
  // Just the word for this sort of group is looked at, so an object can be in one plain group and
  // one radio group at once.
  if (word != 0 && word != groupId) removeMember(word, memberId);
  word = groupId;
  group.members.push_back(memberId);
}

// Add flag, count n, then n member ids; a zero add flag adds nothing.
void addMembers(int32_t groupId, GroupSlot& group, ObjectCall& call) {
  call.numbers.need(2);
  const int32_t add = takeInteger(call.numbers);
  const int32_t n = takeInteger(call.numbers);
  // A negative count is taken as 0; converted directly, it would become a huge unsigned number.
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  call.numbers.need(count);
  for (size_t i = 0; i < count; ++i) {
    // The id is taken even when the add flag is zero, so the numbers after the list are still read
    // from the right place.
    const int32_t id = takeInteger(call.numbers);
    if (add != 0) addMember(groupId, group, id);
  }
}

// The first member that is on, and its position.
std::pair<int32_t, int32_t> firstOn(const GroupSlot& group) {
  // Positions count from 0 over the whole list, including members passed over because they are
  // gone or have no control. With members 101, 102, 103 and 102 on, the answer is {102, 1}; with
  // none on it is {0, -1}.
  for (size_t i = 0; i < group.members.size(); ++i) {
    ObjectSlot* member = liveObject(group.members[i]);
    if (member && member->control && buttonState(*member->control) == 1) {
      return {group.members[i], static_cast<int32_t>(i)};
    }
  }
  return {0, -1};
}

void getGroup(const GroupSlot& group, ObjectCall& call, int32_t attribute) {
  if (attribute == kGroupAttribute) {
    produceInteger(call.numbers, group.type);
    for (int32_t id : group.members) produceInteger(call.numbers, id);
  } else if (attribute == kOnAttribute) {
    const auto [id, position] = firstOn(group);
    produceInteger(call.numbers, id);
    produceInteger(call.numbers, position);
  }
}

void getGroupAttributes(const GroupSlot& group, ObjectCall& call) {
  if (call.names.empty()) return getGroup(group, call, kGroupAttribute);
  for (const std::string& name : call.names) getGroup(group, call, lookupAttribute(AttributeFamily::group, name));
}

// Showing a member may let the toolkit deliver events, and a handler may change the group: the
// walk goes over a copy.
void showGroup(GroupSlot& group) {
  const std::vector<int32_t> members = group.members;
  for (int32_t id : members) {
    // Looked up afresh at each step, since an earlier step may have led to this member being
    // freed.
    if (ObjectSlot* member = liveObject(id)) showObject(*member);
  }
  if (!group.isRadio()) return;
  // Runs after the members are shown and settles on the first one that is on, so two members left
  // on end as one.
  if (ObjectSlot* on = liveObject(firstOn(group).first)) checkRadioMember(group, *on);
}

void hideGroup(const GroupSlot& group) {
  // Copied for the same reason as in showGroup.
  const std::vector<int32_t> members = group.members;
  for (int32_t id : members) {
    if (ObjectSlot* member = liveObject(id)) hideObject(*member);
  }
}

void freeGroup(int32_t groupId, GroupSlot& group) {
  for (int32_t id : group.members) {
    ObjectSlot* member = liveObject(id);
    if (member == nullptr) continue;
    int32_t& word = groupWordOf(*member, group);
    // The members live on and lose just their link; a word that names another group by now is left
    // alone.
    if (word == groupId) word = 0;
  }
  // Reset last, because the loop needs the member list, and groupWordOf the group's type.
  group = GroupSlot{};
}

}  // namespace

void runGroupMethod(ObjectCall& call) {
  GroupSlot& group = validGroup(call.id);
  switch (call.method) {
    case kMethodCopy: return;
    case kMethodSet: return addMembers(call.id, group, call);
    case kMethodGet: return getGroupAttributes(group, call);
    case kMethodShow: return showGroup(group);
    case kMethodHide: return hideGroup(group);
    case kMethodFree: return freeGroup(call.id, group);
    default: RaiseError(err::kUnknownGroupMethod);
  }
}

// Kind, type, then what SET takes when there is more.
void createGroup(ObjectCall& call, ObjectSlotKind) {
  call.numbers.need(1);
  const int32_t type = takeInteger(call.numbers);
  const int32_t id = allocateGroup(type);
  call.newId = id;
  // The id is handed over before members are added, so the program already has it if a bad member
  // id raises an error.
  if (call.storeNewId) call.storeNewId(id);
  if (call.numbers.size() > 2) addMembers(id, validGroup(id), call);
}

void checkRadioMember(GroupSlot& group, ObjectSlot& member) {
  std::vector<ToolkitObject*> controls;
  for (int32_t id : group.members) {
    ObjectSlot* other = liveObject(id);
    if (other == nullptr || !other->control) continue;
    // State is set on members with a control whatever their type, but just the radio buttons are
    // collected for the toolkit call.
    other->control->state = id == member.id ? 1 : 0;
    if (other->control->controlType == ControlType::radioButton) controls.push_back(toolkitControlOf(*other->control));
  }
  ToolkitObject* button = toolkitControlOf(*member.control);
  // Without a toolkit control the stored states are the whole effect; showGroup calls this again
  // once the members have been shown.
  if (button && member.control->controlType == ControlType::radioButton) {
    xp_ctl_check_radio_button(button, controls.data(), static_cast<int32_t>(controls.size()));
  }
}

// Both words are checked because the object may be in a plain and a radio group together. They are
// not cleared here, as the slot is const.
void leaveGroup(const ObjectSlot& slot) {
  if (slot.group != 0) removeMember(slot.group, slot.id);
  if (slot.control && slot.control->buttonGroup != 0) removeMember(slot.control->buttonGroup, slot.id);
}

}  // namespace korvel
