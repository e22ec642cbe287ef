// Building dialogs from templates, the modal loop and EndDialog.

#include <memory>
#include <string>

#include "platform/dialog/classic.h"
#include "platform/dialog/controls_impl.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_impl.h"
#include "platform/gdi/text.h"
#include "platform/resource/dialogtemplate.h"
#include "platform/user/focus.h"
#include "platform/user/modal.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"

namespace plat {

using namespace dialog_impl;

namespace {

// Converts the template's point size into pixels for the font height. For example, 8 points gives
// (8 * 96 + 36) / 72 = 11, so the height passed is -11.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

// Climbs parents while the window has WS_CHILD and returns the first one without it. A null window
// stays null.
HWND TopLevelOf(HWND w) {
  while (w && (GetWindowLong(w, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) w = GetParent(w);
  return w;
}

// The template's font, or null (the system font) when it names none or none
// can be made.
HFONT MakeTemplateFont(const DialogTemplate& t) {
  if (!t.hasFont || t.faceName.empty()) return nullptr;
  const int height = -((t.pointSize * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch);
  // Only extended templates carry a weight. A zero weight, or a plain template, falls back to
  // FW_NORMAL.
  const int weight = (t.extended && t.weight) ? t.weight : FW_NORMAL;
  return CreateFont(height, 0, 0, 0, weight, t.extended && t.italic, 0, 0, t.charset, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, t.faceName.c_str());
}

// A named class is used as written. An ordinal is mapped to a predefined control class, and an
// ordinal with no mapping yields an empty name.
std::string ClassNameOf(const DialogItem& item) {
  if (!item.windowClass.isOrdinal) return item.windowClass.text;
  const char* name = PredefinedDialogClassName(item.windowClass.ordinal);
  return name ? name : "";
}

// Creates the dialog window and its controls and sends WM_INITDIALOG. A modal
// dialog disables the program's other windows first. Null when anything fails
// (they are then enabled again).
HWND Build(HMODULE module, const ResName& name, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  RegisterControlClasses();
  std::optional<DialogTemplate> t = LoadDialogTemplate(module, name);
  if (!t) return nullptr;
  // A dead owner is dropped rather than failing the build. A child template then fails at the next
  // check, since it needs a parent.
  if (owner && !IsWindow(owner)) owner = nullptr;
  const bool child = (t->style & WS_CHILD) != 0;
  if (child && !owner) return nullptr;
  // A top-level dialog is owned by the top-level ancestor of the given window, never by a child
  // control.
  if (!child) owner = TopLevelOf(owner);

  auto data = std::make_unique<DialogData>();
  data->modal = modal;
  data->font = MakeTemplateFont(*t);
  // Only a font created here is marked as owned, so Release never deletes the stock system font.
  data->ownsFont = data->font != nullptr;
  // The base units must be set before the first ScaleX or ScaleY call, because every template
  // coordinate below is converted with them.
  data->baseUnits = FontCharSize(data->font ? data->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));

  // WS_VISIBLE is removed so the dialog appears only after its controls exist and WM_INITDIALOG
  // has run. The template's own bit is checked again at the end.
  DWORD style = t->style & ~WS_VISIBLE;
  DWORD exStyle = t->exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // The template rectangle, in dialog units, becomes a client rectangle in pixels.
  // AdjustWindowRectEx then grows it to the outer window size.
  RECT r{ScaleX(*data, t->x), ScaleY(*data, t->y), 0, 0};
  r.right = r.left + ScaleX(*data, t->cx);
  r.bottom = r.top + ScaleY(*data, t->cy);
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  // With DS_CENTER, the dialog is centred on the screen, or on the owner's client area for a
  // child. For example, on a 1024-pixel screen a 300-pixel-wide dialog gets left = 362.
  if (style & DS_CENTER) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (child) GetClientRect(owner, &area);
    r.left = area.left + (area.right - area.left - width) / 2;
    r.top = area.top + (area.bottom - area.top - height) / 2;
  } else if (!child && owner && !(style & DS_ABSALIGN)) {
    // Template coordinates of an owned top-level dialog count from the owner's client origin,
    // unless DS_ABSALIGN asks for screen coordinates.
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    r.left += origin.x;
    r.top += origin.y;
  }

  // The record is released into the creation parameter, and DialogWndProc stores it in the window
  // bytes on WM_CREATE. `d` keeps a pointer for the failure path and for the loop below.
  DialogData* d = data.get();
  HWND hwnd = CreateWindowEx(exStyle, kDialogClass, t->caption.c_str(), style, r.left, r.top, width, height, owner,
                             nullptr, module, data.release());
  if (!hwnd) {
    delete d;  // WM_CREATE never took it
    return nullptr;
  }
  // The procedure is installed only after creation. Any message that arrives before this reaches
  // only the defaults, because the stored procedure is still null.
  SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // The owner, and every other window of the program, until the dialog ends.
  if (modal) BeginModal(hwnd);
  // The dialog gets WM_SETFONT before any control exists; each control gets it separately below.
  if (d->font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);

  for (const DialogItem& item : t->items) {
    const std::string cls = ClassNameOf(item);
    const int x = ScaleX(*d, item.x), y = ScaleY(*d, item.y);
    const int w = ScaleX(*d, item.cx), h = ScaleY(*d, item.cy);
    // Creation data is passed only when the item has some; otherwise the control receives a null
    // parameter.
    void* creation = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    // The item id travels in the menu argument, as child windows take it, and WS_CHILD is forced
    // on every control.
    HWND control =
        CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), item.text.text.c_str(), item.style | WS_CHILD,
                       x, y, w, h, hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), module, creation);
    // Creating a control can run code that destroys the dialog. The record has then already been
    // freed through WM_NCDESTROY, so nothing is touched.
    if (!IsWindow(hwnd)) return nullptr;
    if (!control) {
      // With DS_NOFAILCREATE, a control that fails is skipped. Otherwise, destroying the dialog
      // frees its record and, for a modal dialog, goes through the same teardown as any destroyed
      // window.
      if (t->style & DS_NOFAILCREATE) continue;
      DestroyWindow(hwnd);
      return nullptr;
    }
    if (d->font) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
    // The first control that reports DLGC_DEFPUSHBUTTON becomes the default id, and later ones are
    // ignored.
    if (!d->hasDefId && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
      d->defId = static_cast<WORD>(item.id);
      d->hasDefId = true;
    }
  }

  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  // WM_INITDIALOG receives the first tab stop in wParam. A nonzero reply asks the dialog manager
  // to focus it.
  const LRESULT focusDefault = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The dialog procedure may destroy the dialog during WM_INITDIALOG, and then null is returned.
  if (!IsWindow(hwnd)) return nullptr;
  // Otherwise the first activation gives the focus to the first tab stop.
  if (focusDefault && GetActiveWindow() == hwnd) {
    if (HWND tab = GetNextDlgTabItem(hwnd, nullptr, FALSE)) FocusControl(hwnd, tab);
  }
  // The dialog is shown only if the template asked for it and EndDialog was not already called
  // during WM_INITDIALOG.
  if ((t->style & WS_VISIBLE) && !d->ended) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  return hwnd;
}

}  // namespace

// Returns -1 when the build fails. An invisible template is shown anyway, so the modal loop always
// has a window the user can reach.
LRESULT DialogBoxParam(HMODULE module, const ResName& name, HWND owner, DLGPROC proc, LPARAM param) {
  HWND hwnd = Build(module, name, owner, proc, param, true);
  if (!hwnd) return -1;
  if (!DialogOf(hwnd)->ended && !IsWindowVisible(hwnd)) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  MSG msg;
  bool quit = false;
  // The loop runs until EndDialog marks the dialog or something destroys it. IsDialogMessage gets
  // each message before normal dispatch.
  while (IsWindow(hwnd) && !DialogOf(hwnd)->ended) {
    // On WM_QUIT the loop stops, and the quit is posted again below, with the same exit code, so
    // the outer message loop ends too.
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    if (!IsDialogMessage(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // A dialog destroyed without EndDialog yields 0. Otherwise the value given to EndDialog is
  // returned, and the window is destroyed here.
  LRESULT result = 0;
  if (IsWindow(hwnd)) {
    DialogData* d = DialogOf(hwnd);
    if (d->ended) result = d->result;
    DestroyWindow(hwnd);
  }
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return result;
}

HWND CreateDialogParam(HMODULE module, const ResName& name, HWND owner, DLGPROC proc, LPARAM param) {
  return Build(module, name, owner, proc, param, false);
}

// Only marks the dialog as ended and stores the result. The modal loop destroys the window, while
// a modeless dialog stays alive but hidden. Returns FALSE for a window that is not a dialog.
BOOL EndDialog(HWND dialog, LRESULT result) {
  DialogData* d = DialogOf(dialog);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  EndModal(dialog);
  // Focus moves off the controls onto the dialog itself. OnSetFocus does not pass it back, because
  // the dialog is now marked as ended.
  if (IsChild(dialog, GetFocus())) SetFocus(dialog);
  // Hiding hands the activation back to the owner, enabled again above.
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// Each coordinate is scaled on its own axis. With base units {8, 16}, left 4 becomes (32 + 2) / 4
// = 8 and top 8 becomes (128 + 4) / 8 = 16.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const DialogData* d = DialogOf(dialog);
  if (!d || !rect) return FALSE;
  *rect = RECT{ScaleX(*d, rect->left), ScaleY(*d, rect->top), ScaleX(*d, rect->right), ScaleY(*d, rect->bottom)};
  return TRUE;
}

}  // namespace plat
