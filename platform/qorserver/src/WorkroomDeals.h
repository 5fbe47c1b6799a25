// The handlers of the workroom's requests, derived from CDealBase: each reads its body, calls the workroom's
// stored procedure with the values bound, and answers the rows as the "Business" elements the workroom module
// reads.  Every request needs a user who is online ("您没有登录！" otherwise); "MoveGroup" also needs the
// operation right to manage the target group.
#pragma once

#include <memory>
#include <string_view>

class CDealBase;

namespace qorserver {

// The right word's "CanManage": what moving a group under another asks of the target group.
constexpr unsigned kCanManage = 0x20000;

// A new handler for the operation; null when no handler takes it.
std::unique_ptr<CDealBase> MakeWorkroomDeal(std::string_view operation);

}  // namespace qorserver
