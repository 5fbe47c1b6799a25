// A recording stand-in of an outside module: every ResourceData, DoResourceAppStudioMenu and
// GetResourceAppStudioMenu call is recorded (StandInRecorder.h) and answered from the answer table, else by the
// module's own answer.
//
// Used as it is for the modules the workbench reaches by name and has no behaviour of here ("ZylBaseView",
// "ZylTradCtrl", "VandBSTask", "ZylDataCtrl": one object per name), and as the base of the analysis modules,
// which answer their known codes themselves (AnswerResourceData) and leave the rest to the table.
//
// Threads: the host's user-interface thread, except ResourceData (any thread, as the channel allows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vandcore/StandInRecorder.h"
#include "win/menu.h"
#include "zylfc/ZylResource.h"

namespace vandcore {

inline constexpr char kZylBaseViewName[] = "ZylBaseView";
inline constexpr char kZylTradCtrlName[] = "ZylTradCtrl";
inline constexpr char kVandBSTaskName[] = "VandBSTask";
inline constexpr char kZylDataCtrlName[] = "ZylDataCtrl";

class CZylRecordingResource : public CZylResource {
  DECLARE_DYNAMIC(CZylRecordingResource)

 public:
  explicit CZylRecordingResource(std::string name);

  const std::string& GetStandInName() const { return m_name; }

  // Recorded; answered by the table, else AnswerResourceData.  A scripted text or record goes into buffer.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) final;
  // Recorded; answered by the table, else 1 (the module took the command).
  int DoResourceAppStudioMenu(int reserved, int code) override;
  // Recorded with the caption; answered by the table, the caption's answer first (its menu items appended to
  // menu), else 0 (no items).
  int GetResourceAppStudioMenu(int reserved, LPCSTR caption, CMenu* menu) override;

 protected:
  // The module's own answer to a code the table lacks; kUnscriptedResult here.
  virtual LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out);
  // The menu a ResourceData call of the code hands the module to fill (a scripted answer's items go into it),
  // or null; none here.
  virtual CMenu* MenuOfCall(int code, WPARAM wParam, char* buffer);
  // A table answer to a ResourceData call: its menu items into the call's menu, its text or record into
  // buffer, its result.
  virtual LONG AnswerFromTable(const ScriptedAnswer& answer, int code, WPARAM wParam, LPARAM lParam, char* buffer,
                               int length);
  // The bytes of the record a ResourceData call of the code hands over (in its arguments or its buffer), to be
  // recorded with it; none here.
  virtual std::vector<std::uint8_t> RecordOfCall(int code, WPARAM wParam, LPARAM lParam, const char* buffer);

 private:
  std::string m_name;
};

}  // namespace vandcore
