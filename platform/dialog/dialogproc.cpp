// The window procedure of the dialog class: the dialog procedure first, then
// the dialog manager's defaults.

#include "platform/dialog/button.h"
#include "platform/dialog/classic.h"
#include "platform/dialog/controls_impl.h"
#include "platform/dialog/dialog_impl.h"
#include "platform/dialog/edit.h"
#include "platform/gdi/shapes.h"
#include "platform/user/focus.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"

namespace plat::dialog_impl {

namespace {

// Messages whose result is the dialog procedure's return value itself.
bool ReturnsDirectly(UINT msg) {
  // These messages, like WM_INITDIALOG and the WM_CTLCOLOR range, take the procedure's return
  // value rather than DWLP_MSGRESULT.
  constexpr UINT kCompareItem = 0x0039, kQueryDragIcon = 0x0037;
  return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == kCompareItem || msg == kQueryDragIcon;
}

// A null window is never counted as a descendant.
bool IsDescendant(HWND dialog, HWND w) { return w && IsChild(dialog, w); }

void EraseBackground(HWND hwnd, HDC dc) {
  // WM_CTLCOLORDLG is sent to the dialog itself, so its own procedure can supply the brush. A zero
  // reply falls back to the button-face colour.
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessage(hwnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (!brush) brush = SysBrush(COLOR_BTNFACE);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
}

// On deactivation, the focused control is remembered. On activation, it gets the focus back if it
// is still a descendant and enabled; otherwise, focus outside the dialog is pulled to the dialog.
void OnActivate(HWND hwnd, DialogData& d, bool active) {
  if (!active) {
    HWND focus = GetFocus();
    if (IsDescendant(hwnd, focus)) d.savedFocus = focus;
    return;
  }
  // An ended or minimised dialog moves no focus, although the saved control is still kept for
  // later.
  if (d.ended || IsIconic(hwnd)) return;
  HWND target = d.savedFocus;
  d.savedFocus = nullptr;
  if (IsDescendant(hwnd, target) && IsWindowEnabled(target)) {
    SetFocus(target);
  } else if (!IsDescendant(hwnd, GetFocus())) {
    SetFocus(hwnd);  // WM_SETFOCUS below passes it on to the first tab stop
  }
}

// Sent when the dialog itself receives focus; it hands the focus to the first tab stop unless the
// dialog has ended.
void OnSetFocus(HWND hwnd, const DialogData& d) {
  if (d.ended) return;
  if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) FocusControl(hwnd, first);
}

// The old default button is demoted to a plain push button, and the new one is promoted only if it
// reports itself as an undefault push button. The id is stored even when no control has it.
void SetDefaultId(HWND hwnd, DialogData& d, WORD id) {
  if (d.hasDefId && d.defId != id) {
    HWND old = GetDlgItem(hwnd, d.defId);
    if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  d.defId = id;
  d.hasDefId = true;
  HWND now = GetDlgItem(hwnd, id);
  if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
    SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT Default(HWND hwnd, DialogData& d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_ACTIVATE:
      OnActivate(hwnd, d, LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(hwnd, d);
      return 0;
    case WM_CLOSE: {
      // WM_CLOSE becomes a posted IDCANCEL click. It is suppressed only when an IDCANCEL control
      // exists and is disabled.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(d.font);
    case DM_GETDEFID:
      // The high word carries DC_HASDEFID and the low word the id. The reply is 0 when no default
      // was ever set.
      return d.hasDefId ? MAKELONG(d.defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      SetDefaultId(hwnd, d, static_cast<WORD>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // A nonzero lParam means wParam is the control itself. Otherwise, a nonzero wParam steps
      // backwards from the focused control, or from the start when the focus lies outside the
      // dialog.
      if (lParam) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        HWND focus = GetFocus();
        target = GetNextDlgTabItem(hwnd, IsDescendant(hwnd, focus) ? focus : nullptr, wParam != 0);
      }
      if (IsDescendant(hwnd, target)) FocusControl(hwnd, target);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Deletes only a font that Build created. Clearing the slot makes every later message fall through
// to DefWindowProc.
void Release(HWND hwnd, DialogData* d) {
  if (d->ownsFont && d->font) DeleteObject(d->font);
  delete d;
  SetWindowLongPtr(hwnd, kDialogDataIndex, 0);
}

}  // namespace

DialogData* DialogOf(HWND hwnd) {
  // A window counts as a dialog by its class procedure, so extra bytes of other classes are never
  // read as a record.
  if (!IsWindow(hwnd) || GetClassLongPtr(hwnd, GCLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&DialogWndProc))
    return nullptr;
  return reinterpret_cast<DialogData*>(GetWindowLongPtr(hwnd, kDialogDataIndex));
}

// Text is selected only if the control really took the focus and reports DLGC_HASSETSEL.
void FocusControl(HWND dialog, HWND control) {
  if (!IsChild(dialog, control)) return;
  SetFocus(control);
  if (GetFocus() == control && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
    SendMessage(control, EM_SETSEL, 0, -1);
}

// Computes units * cx / 4, rounded half away from zero. With cx 7, 10 units give (70 + 2) / 4 = 18
// and -10 units give -18.
int ScaleX(const DialogData& d, int units) {
  const long long v = static_cast<long long>(units) * d.baseUnits.cx;
  return static_cast<int>(v >= 0 ? (v + 2) / 4 : -((-v + 2) / 4));
}

// Computes units * cy / 8, rounded to nearest. With cy 13, 5 units give (65 + 4) / 8 = 8.
int ScaleY(const DialogData& d, int units) {
  const long long v = static_cast<long long>(units) * d.baseUnits.cy;
  return static_cast<int>(v >= 0 ? (v + 4) / 8 : -((-v + 4) / 8));
}

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // Stores the record that Build passed as the creation parameter; the dialog procedure does not
    // see WM_CREATE.
    SetWindowLongPtr(hwnd, kDialogDataIndex, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return 0;
  }
  auto* d = reinterpret_cast<DialogData*>(GetWindowLongPtr(hwnd, kDialogDataIndex));
  // There is no record before WM_CREATE or after Release, and only default handling applies then.
  if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);

  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
  // The result slot is reset first, so a procedure that returns nonzero without setting it answers
  // 0.
  SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
  const LRESULT handled = proc ? proc(hwnd, msg, wParam, lParam) : 0;
  // The procedure sees WM_NCDESTROY before the record is freed.
  if (msg == WM_NCDESTROY) {
    Release(hwnd, d);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  // The procedure may have destroyed the window, which frees `d`, so it must not be used past this
  // point.
  if (!IsWindow(hwnd)) return handled;
  if (!handled) return Default(hwnd, *d, msg, wParam, lParam);
  // A procedure that takes WM_PAINT without painting would otherwise be handed
  // the same WM_PAINT again at once, and a modal loop would never wait.
  if (msg == WM_PAINT) ValidateRect(hwnd, nullptr);
  if (ReturnsDirectly(msg)) return handled;
  return GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
}

}  // namespace plat::dialog_impl
