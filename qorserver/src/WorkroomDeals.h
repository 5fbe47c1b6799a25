// The handlers of the workroom's requests, derived from CDealBase: each reads its body, calls the workroom's
// stored procedure with the values bound, and answers the rows as the "Business" elements the workroom module
// reads.  Every request needs a user who is online ("您没有登录！" otherwise); "MoveGroup" also needs the
// operation right to manage the target group, and the category requests information rights of their category
// (a rights-only request about a category is answered with the user's information rights on it).  Changes of
// groups, categories and rights are read again into the rights model before the answer goes out.
#pragma once

#include <memory>
#include <string_view>

class CDealBase;

namespace qorserver {

// Bits of the rights word.  "CanManage" is what moving a group under another asks of the target group; the
// category requests ask information rights of their category: "CanCreateChildSort" of the parent to add,
// "CanModify" to edit, reorder or change the notification list, "CanDelete" to delete, "CanAssignRight" to
// change the category's rights; changing operation rights asks "CanAssignRight" over the group concerned.
constexpr unsigned kCanDelete = 0x2;
constexpr unsigned kCanModify = 0x4;
constexpr unsigned kCanAssignRight = 0x80;
constexpr unsigned kCanCreateChildSort = 0x100;
constexpr unsigned kCanManage = 0x20000;
// Every information right: what a rights-only request about a category asks.
constexpr unsigned kInfoRights = 0x1FDFF;

// A new handler for the operation; null when no handler takes it.
std::unique_ptr<CDealBase> MakeWorkroomDeal(std::string_view operation);

}  // namespace qorserver
