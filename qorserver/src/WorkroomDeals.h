// The handlers of the workroom's requests, derived from CDealBase: each reads its body, calls the workroom's
// stored procedure with the values bound, and answers the rows as the "Business" elements the workroom module
// reads.  Every request needs a user who is online ("您没有登录！" otherwise).  A request that changes a group,
// a user, a membership, a workroom's settings, services or join requests, or reads a group's users, is the
// administrator's of the workroom concerned, or needs the operation right over the group concerned (which
// reaches neither a user's account and password nor a workroom administrator's record, nor a search by what
// it does not let one read), or (for his own record or request) the user himself (an invitation is the
// workroom administrator's to make and its user's, or his administrator's, to answer); a move of a group that
// changes who administers its users is for the administrators concerned only; a request about an object
// that does not exist is refused like any other; the category requests need information rights of their
// category (a rights-only request about a category is answered with the user's information rights on it), and
// a hidden child category is listed only to one who may see it.  Anyone else is refused with the kernel's -100.  Changes of groups, categories and rights are read again
// into the rights model before the answer goes out.
#pragma once

#include <memory>
#include <span>
#include <string_view>

class CDealBase;

namespace qorserver {

// Bits of the rights word.  Over a group: "CanCommit" to add a group or user in it, "CanModify" to edit it or
// a user or membership of it, "CanDelete" to delete it or its user, "CanBrowse" to list its users, "CanRead"
// to read a user's record, "CanManage" to move it or a user in or out of it, "CanStat" to count its users; the
// category requests ask information rights of their category: "CanCreateChildSort" of the parent to add,
// "CanModify" to edit, reorder, or read or change the notification list, "CanDelete" to delete,
// "CanAssignRight" to change the category's rights, "CanSee" to read its fields or list it while it is hidden,
// "CanBrowse" to list its files; changing operation rights asks "CanAssignRight" over the group concerned.
constexpr unsigned kCanCommit = 0x1;
constexpr unsigned kCanDelete = 0x2;
constexpr unsigned kCanModify = 0x4;
constexpr unsigned kCanBrowse = 0x8;
constexpr unsigned kCanRead = 0x10;
constexpr unsigned kCanSee = 0x20;
constexpr unsigned kCanAssignRight = 0x80;
constexpr unsigned kCanCreateChildSort = 0x100;
constexpr unsigned kCanStat = 0x200;
constexpr unsigned kCanManage = 0x20000;
// Every information right: what a rights-only request about a category asks.
constexpr unsigned kInfoRights = 0x1FDFF;

// A new handler for the operation; null when no handler takes it.
std::unique_ptr<CDealBase> MakeWorkroomDeal(std::string_view operation);

// The operations that may take a right from someone, and so run alone (RequestOrder): a change of the rights
// themselves; of memberships or of the group tree, as a group's records reach its members and its subtree and a
// deeper one's override its ancestors'; a user's deletion, or his new password, which takes him offline.
std::span<const std::string_view> OperationsRunningAlone();
bool RunsAlone(std::string_view operation);

}  // namespace qorserver
