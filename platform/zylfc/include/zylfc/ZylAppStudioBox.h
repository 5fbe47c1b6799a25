// The studio box: the workbench's panel of functions, a child of the studio view.  Each function is a tile with
// its icon and caption, in the order of its position; a caption strip names the box.  A click on a tile sends
// the function's command (kZylStudioFunctionCommand + its position) to the box's command hook, the studio view
// (WM_COMMAND to the parent, which routes it through its OnZylProcessor); the routing hands a command that is
// nobody else's back to the box's own OnZylProcessor, which brings up the function's view by its name.
//
// Icons: AddAppStudioBitmaps names a folder (relative to the host program's folder unless it starts with a
// drive); a function's icon is "<folder>\<function name>.bmp" (or .png).  A function whose icon is missing is
// drawn as a plain frame.
//
// Saved set: the box's layout (the name of the function last opened, marked on its tile) is kept in a small file
// in the user's folder, the object's saved data (zylfc/SaveData.h).
//
// Owner thread only.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/runtime_class.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

// The command of the function at position p is kZylStudioFunctionCommand + p.
constexpr UINT kZylStudioFunctionCommand = 59100;
constexpr int kZylStudioMaxFunctions = 64;
// Function kinds: 0 a function group, 1 the messaging group.
constexpr int kZylStudioKindFunction = 0;
constexpr int kZylStudioKindMessaging = 1;
// Print's x and y both this value: print at the box's own place in its parent.
constexpr int kZylStudioPrintInPlace = -9999;

class CZylAppStudioBox : public CWnd, public CZylDataChannelCtrl {
  DECLARE_DYNAMIC(CZylAppStudioBox)

 public:
  struct Function {
    int kind;
    int position;
    std::string caption;       // GBK
    std::string functionName;  // GBK: the name its view is registered under with the host
    std::string text1;         // the host's further texts, kept
    std::string text2;
    int flag;
  };

  CZylAppStudioBox();
  ~CZylAppStudioBox() override;

  using CWnd::Create;
  // The box's window, hidden, a child of parent at rect (parent client coordinates) captioned caption.  id -1
  // takes no control id.  The two classes and option are the host's and not used.  FALSE when it can't be
  // made or parent has no window.
  BOOL Create(LPCSTR caption, CWnd* parent, int id, CRuntimeClass* class1, CRuntimeClass* class2, const RECT& rect,
              int option);

  // Adds a function at position (0 .. kZylStudioMaxFunctions-1), replacing one at the same position.  FALSE
  // for a position outside that range, an empty function name or an unknown kind.
  BOOL AddStudioFunction(int kind, int position, LPCSTR caption, LPCSTR text1, LPCSTR text2, LPCSTR functionName,
                         int flag);
  // The folder of the functions' icons (see the top); icons are loaded again.
  void AddAppStudioBitmaps(LPCSTR folder);

  // The saved set: read from / written to the file name in the user's folder (a bare name; a name with a
  // folder part or ".." is refused).  Read: FALSE when there is no user folder or no readable set (the layout
  // stays).  Save: to the file read last; FALSE before a read or when it can't be written.
  BOOL ReadAppStudioSaveSet(LPCSTR fileName);
  BOOL SaveAppStudioSaveSet();

  // Paints the box into dc with its top-left at (x, y) in dc's coordinates, or at its own place in its parent
  // when both are kZylStudioPrintInPlace.
  void Print(CDC* dc, int x, int y);

  // The box's own commands: a function's command brings up its view (ActiveZylView by name) and becomes the
  // function last opened; 1 then, 0 for any other command.
  virtual LRESULT OnZylProcessor(UINT command, LPARAM param);
  // The command and parameter of the last OnZylProcessor call, handled or not; 0 before any.
  UINT GetLastCommand() const { return m_nLastCommand; }
  LPARAM GetLastParam() const { return m_lastParam; }

  // Functions in position order.
  const std::vector<Function>& GetFunctions() const { return m_functions; }
  // The function whose tile holds point (client coordinates); null for none.
  const Function* HitTest(CPoint point) const;
  // A function's tile (client coordinates); an empty rectangle for a position without a function.
  CRect GetFunctionRect(int position) const;
  // Whether the function's icon was found.
  bool HasFunctionIcon(int position) const;
  // The function last opened, -1 for none.
  int GetLastFunction() const { return m_nLastFunction; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnLButtonUp(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  struct Icon;
  // The icon file of the function in the icon folder; null when there is none.
  std::unique_ptr<Icon> LoadFunctionIcon(const Function& function) const;
  // The tile of the function at index (client coordinates): a grid filled row by row below the caption.
  CRect TileRect(std::size_t index) const;
  const Function* FindFunction(int position) const;
  void PaintBox(CDC& dc, CPoint origin);
  void PaintTile(CDC& dc, const CRect& tile, const Function& function, Icon* icon);

  std::vector<Function> m_functions;           // by position
  std::vector<std::unique_ptr<Icon>> m_icons;  // by index in m_functions; null: no icon
  std::string m_iconFolder;
  int m_nLastFunction = -1;
  UINT m_nLastCommand = 0;
  LPARAM m_lastParam = 0;
  std::array<char, 64> m_szSavedLastFunction{};  // the saved set's buffer
  bool m_bSaveSetNamed = false;
};
