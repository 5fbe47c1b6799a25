// The named system messages the module registers with the host and handles.
#pragma once

namespace murmelo {

// A row serves twice: RegisterSystemMessages hands its fields to the host, and
// OnProcessSystemMessage accepts only names found in the table.
struct SystemMessageKind {
  const char* name;
  const char* actionText;
  int option;
  const char* soundFile;
};

inline constexpr char kMsgFriendOnline[] = "好友上线";
inline constexpr char kMsgFriendOffline[] = "好友下线";
inline constexpr char kMsgMyMailbox[] = "我的邮箱";
inline constexpr char kMsgBroadcast[] = "广播消息";
inline constexpr char kMsgBranchMessage[] = "营业部消息";
inline constexpr char kMsgBranchOperation[] = "营业部操作";
inline constexpr char kMsgConversation[] = "接收对话";
inline constexpr char kMsgJoinRequest[] = "请求加入";
inline constexpr char kMsgTask[] = "任务消息";

// A new row is registered and answered with 1 by itself. An action when it is opened needs a
// branch in OnProcessSystemMessage, and parameters allocated by the raiser need one in
// OnReleaseSystemMessage, or they are not freed there.
inline constexpr SystemMessageKind kSystemMessages[] = {
    {kMsgFriendOnline, "", 4, "..\\zylconfig\\sound\\global.wav"},
    {kMsgFriendOffline, "", 4, "..\\zylconfig\\sound\\folder.wav"},
    {kMsgMyMailbox, "打开新邮件列表", 22, "..\\zylconfig\\sound\\新的邮件.wav"},
    {kMsgBroadcast, "弹出接收消息窗口", 22, "..\\zylconfig\\sound\\system.wav"},
    {kMsgBranchMessage, "弹出接收消息窗口", 22, "..\\zylconfig\\sound\\system.wav"},
    {kMsgBranchOperation, "同意;拒绝;", 22, "..\\zylconfig\\sound\\system.wav"},
    {kMsgConversation, "弹出对话窗口", 22, "..\\zylconfig\\sound\\新的提醒.wav"},
    {kMsgJoinRequest, "好友组选择", 22, "..\\zylconfig\\sound\\system.wav"},
    {kMsgTask, "弹出个人工作台", 22, "..\\zylconfig\\sound\\system.wav"},
};

}  // namespace murmelo
