#include "vandcore/RecordingResource.h"

#include <cstring>

namespace vandcore {
namespace {

// The caller's buffer as text, when it holds a NUL within its length; else empty.
std::string BufferText(const char* buffer, int length) {
  if (!buffer || length <= 0) return {};
  const void* end = std::memchr(buffer, '\0', static_cast<std::size_t>(length));
  return end ? std::string(buffer, static_cast<const char*>(end)) : std::string();
}

// A scripted text or record into the caller's buffer; nothing into a buffer too short for the record.
void PutScriptedOutput(const ScriptedAnswer& answer, char* buffer, int length) {
  if (!answer.text.empty()) zylfc::PutReplyText(buffer, length, answer.text);
  if (!answer.record.empty() && buffer && length >= static_cast<int>(answer.record.size()))
    std::memcpy(buffer, answer.record.data(), answer.record.size());
}

void AppendScriptedItems(const ScriptedAnswer& answer, CMenu* menu) {
  if (!menu || !menu->GetSafeHmenu()) return;
  // The host hands over the same menu each time it opens: an item it holds already is replaced, not doubled.
  for (const ScriptedMenuItem& item : answer.menuItems) {
    menu->DeleteMenu(item.id, MF_BYCOMMAND);
    menu->AppendMenu(MF_STRING, item.id, item.text.c_str());
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CZylRecordingResource, CZylResource)

CZylRecordingResource::CZylRecordingResource(std::string name) : m_name(std::move(name)) {}

LONG CZylRecordingResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length,
                                         char** out) {
  RecordedCall call{m_name, CallKind::ResourceData, code, wParam, lParam, BufferText(buffer, length),
                    RecordOfCall(code, wParam, lParam, buffer), 0};
  if (const std::optional<ScriptedAnswer> answer = FindAnswer(m_name, CallKind::ResourceData, code)) {
    call.result = AnswerFromTable(*answer, code, wParam, lParam, buffer, length);
  } else {
    call.result = AnswerResourceData(code, wParam, lParam, buffer, length, out);
  }
  const LONG result = call.result;
  AddRecordedCall(std::move(call));
  return result;
}

int CZylRecordingResource::DoResourceAppStudioMenu(int reserved, int code) {
  const std::optional<ScriptedAnswer> answer = FindAnswer(m_name, CallKind::AppStudioMenu, code);
  const int result = answer ? answer->result : 1;
  AddRecordedCall({m_name, CallKind::AppStudioMenu, code, static_cast<WPARAM>(reserved), 0, {}, {}, result});
  return result;
}

int CZylRecordingResource::GetResourceAppStudioMenu(int reserved, LPCSTR caption, CMenu* menu) {
  const std::optional<ScriptedAnswer> answer = FindMenuFillAnswer(m_name, caption ? caption : "");
  if (answer) AppendScriptedItems(*answer, menu);
  const int result = answer ? answer->result : 0;
  AddRecordedCall({m_name, CallKind::AppStudioMenuFill, 0, static_cast<WPARAM>(reserved),
                   reinterpret_cast<LPARAM>(menu), caption ? caption : "", {}, result});
  return result;
}

LONG CZylRecordingResource::AnswerResourceData(int, WPARAM, LPARAM, char*, int, char**) { return kUnscriptedResult; }

CMenu* CZylRecordingResource::MenuOfCall(int, WPARAM, char*) { return nullptr; }

LONG CZylRecordingResource::AnswerFromTable(const ScriptedAnswer& answer, int code, WPARAM wParam, LPARAM,
                                            char* buffer, int length) {
  AppendScriptedItems(answer, MenuOfCall(code, wParam, buffer));
  PutScriptedOutput(answer, buffer, length);
  return answer.result;
}

std::vector<std::uint8_t> CZylRecordingResource::RecordOfCall(int, WPARAM, LPARAM, const char*) {
  return {};
}

}  // namespace vandcore
