// The record of one logged-in user, shared with the server program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CQorProcessor;

struct tagOnlineUser {
  char szUserID[16];
  char szInfo1[16];             // given by the server program at login, kept unchanged
  CQorProcessor* pProcessor;    // the connection the user is logged in over; null while offline
  std::int32_t tmLogin;         // seconds since 1970 of the last login
  char szInfo2[16];             // given by the server program at login, kept unchanged
  char* pszGroupList;           // the user's group ids, each followed by ";"; new[], owned; null when unknown
  int bOnline;
  void* posInList;              // the record's place in the online-user table's list
  char szUserKey[64];           // the key the connection's user map files the user under

  tagOnlineUser() : szUserID{}, szInfo1{}, pProcessor(nullptr), tmLogin(0), szInfo2{}, pszGroupList(nullptr),
                    bOnline(0), posInList(nullptr), szUserKey{} {}
  tagOnlineUser(const tagOnlineUser&) = delete;
  tagOnlineUser& operator=(const tagOnlineUser&) = delete;
  ~tagOnlineUser() { delete[] pszGroupList; }

  // The ids of the group list, in order: the non-empty pieces between ";" separators, each cut to 19
  // characters; none without a group list.
  void SplitGroupList(std::vector<std::string>& ids) const;
};
