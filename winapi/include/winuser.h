// The window system: window classes, windows, message queues, timers, input, painting helpers,
// system metrics and colours, monitors, and the shell's file drops.
#pragma once

#include <winnt.h>
#include <windef.h>
#include <wingdi.h>

DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
// HCURSOR is the same type as HICON, so any cursor handle passes where an icon is expected and
// back, and DestroyCursor and DestroyIcon take handles of one type.
typedef HICON HCURSOR;
#ifndef LUMETRA_HDROP_DEFINED
#define LUMETRA_HDROP_DEFINED
// HDROP and HDESK sit under a guard of their own, so whichever header defines the guard macro
// first declares them and a later include does not declare them again.
DECLARE_HANDLE(HDROP);
DECLARE_HANDLE(HDESK);
#endif

// Every window procedure and every value stored through GWLP_WNDPROC or GCLP_WNDPROC must have
// this signature, so CallWindowProcW and DispatchMessageW can call it.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef DWORD_PTR* PDWORD_PTR;
// Receives the window, the WM_TIMER message number, the timer's id from SetTimer and the message
// time.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Used by EnumWindows, EnumChildWindows, EnumThreadWindows and EnumDesktopWindows; answering FALSE
// stops the enumeration early.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// Called once per monitor by EnumDisplayMonitors with the monitor, the DC passed in (or null) and
// the monitor's rectangle; the LPARAM is the caller's param.
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);
// GrayStringW's output callback draws the text itself; the int is the count passed to GrayStringW.
typedef BOOL(CALLBACK* GRAYSTRINGPROC)(HDC, LPARAM, int);

// The id is cut to its low 16 bits before becoming a pointer, so MAKEINTRESOURCEW(70000) yields
// the same value as MAKEINTRESOURCEW(4464), because 70000 - 65536 = 4464.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
// Tells a resource id made by MAKEINTRESOURCEW from a pointer to a name: only values below 0x10000
// count as ids, so it relies on no name string lying in the first 64 KiB of addresses.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
// Packs l into the low word and h into the high word; MAKEWPARAM(10, 20) is 0x0014000A, which is
// 1310730.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast through short sign-extends the low word, so a point left of the client area with 0xFFF6
// in the low word reads as -10, where LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Signed like the coordinates: a high word of 0xFF88 reads as -120, one notch toward the user, and
// 0x0078 as +120, one notch away.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
// One wheel notch; a device with finer steps reports smaller deltas, so a handler that adds deltas
// up and acts per 120 handles both kinds.
#define WHEEL_DELTA 120

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// WS_POPUP and WS_CHILD are separate bits; a window with neither is overlapped, since
// WS_OVERLAPPED is 0 and cannot be tested with a bit mask.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Both WS_BORDER and WS_DLGFRAME: 0x00800000 | 0x00400000 = 0x00C00000, so testing for a caption
// needs (style & WS_CAPTION) == WS_CAPTION, since either bit alone is only a border or a dialog
// frame.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Shares its bit with WS_GROUP, and WS_MAXIMIZEBOX shares its bit with WS_TABSTOP, so the same
// style word answers both tests; a top-level window with a maximize box also tests true for
// WS_TABSTOP.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Adds up to 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000 = 0x00CF0000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000; it has a system-menu bit but no WS_CAPTION,
// so no title bar comes with it.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
// 0x00000100 | 0x00000200 = 0x00000300.
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
// A layered window's colour key or alpha is set with SetLayeredWindowAttributes and read with
// GetLayeredWindowAttributes.
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L
// WS_EX_LEFT, WS_EX_LTRREADING and WS_EX_RIGHTSCROLLBAR are 0: they name the defaults and cannot
// be tested with &; test for the absence of WS_EX_RIGHT, WS_EX_RTLREADING or WS_EX_LEFTSCROLLBAR
// instead.
#define WS_EX_LEFT 0x00000000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L

// Dialog styles.
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// 0x0040 | 0x0008 = 0x0048; a style has the shell font only when both bits are set, so test with
// (style & DS_SHELLFONT) == DS_SHELLFONT.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Image loading flags.
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COLOR 0x00000002
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_COPYFROMRESOURCE 0x00004000
#define LR_SHARED 0x00008000

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000
// The only class style above the low 16 bits.
#define CS_DROPSHADOW 0x00020000

// The smallest int (-2147483648), a coordinate no real window uses, so CreateWindowExW can read it
// as asking for a default position or size.
#define CW_USEDEFAULT ((int)0x80000000)

// Window and class long indices.
#define GWL_WNDPROC (-4)
// Negative indices reach fields the window itself keeps; indices from 0 up address the cbWndExtra
// bytes that the class reserved for each window.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
// Has the same value as GCLP_MENUNAME (-8): window and class indices are separate sets and mean
// something only to their own Get/Set...Long function.
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// The one pointer-sized slot set aside for the program's own use; it starts at 0 for a new window.
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCLP_HICONSM (-34)

// GetWindow relations.
#define GW_HWNDFIRST 0
// GW_* relations belong to GetWindow and GA_* flags to GetAncestor; GW_HWNDLAST and GA_PARENT are
// both 1, so passing one set to the other function asks for something else entirely.
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// SW_NORMAL and SW_SHOWNORMAL are one command, as are SW_MAXIMIZE and SW_SHOWMAXIMIZED.
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos.
#define HWND_TOP ((HWND)0)
// The insert-after values are small numbers no real handle takes; HWND_TOP is null, so a null
// insertAfter in SetWindowPos means the top of the z-order.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
// Given as the parent to CreateWindowExW it makes a message-only window, which is never shown and
// is not enumerated as a top-level window.
#define HWND_MESSAGE ((HWND)-3)
// A window value for PostMessageW and SendMessageW that addresses every top-level window.
#define HWND_BROADCAST ((HWND)0xffff)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
// SWP_DRAWFRAME is the same flag as SWP_FRAMECHANGED, and SWP_NOREPOSITION the same as
// SWP_NOOWNERZORDER.
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// Messages.
#define WM_NULL 0x0000
// A new window receives WM_NCCREATE before WM_CREATE; answering -1 to WM_CREATE makes
// CreateWindowExW fail and answer null.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// GetMessageW answers 0 for this message instead of dispatching it, which is how a message loop
// learns to end.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST to WM_KEYLAST (0x0100 to 0x0109) is the filter range GetMessageW and PeekMessageW
// take for keyboard messages; it spans codes 0x0108 and 0x0109, which have no names here.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// WM_MOUSEFIRST to WM_MOUSELAST (0x0200 to 0x020E) is the filter range for client-area mouse
// messages; the WM_NC* mouse messages lie below it at 0x00A0 to 0x00A9.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_DRAWCLIPBOARD 0x0308
#define WM_CHANGECBCHAIN 0x030D
#define WM_HOTKEY 0x0312
#define WM_THEMECHANGED 0x031A
// Numbers from WM_USER up are private to a window class; the dialog messages DM_GETDEFID and
// DM_SETDEFID take WM_USER + 0 and + 1, so a dialog's own messages must start above those.
#define WM_USER 0x0400
// Numbers from WM_APP up are for messages a program uses among its own windows, apart from any
// class's private WM_USER range.
#define WM_APP 0x8000

// WM_ACTIVATE states.
#define WA_INACTIVE 0
// WM_ACTIVATE carries one of these in the low word of wParam; WA_CLICKACTIVE means a mouse click
// caused the activation.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_SIZING edges.
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// WM_MOUSEACTIVATE results.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// Hit-test codes.
#define HTERROR (-2)
// A window answering this to WM_NCHITTEST lets the mouse fall through to the window beneath it in
// the same thread.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
// HTSIZE and HTGROWBOX are one code; code 19 has no name here.
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// Mouse key states in wparam.
#define MK_LBUTTON 0x0001
// GET_KEYSTATE_WPARAM reads these flags from a mouse message's wParam; several may be set at once,
// so test each with &.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// System commands.
#define SC_SIZE 0xF000
// The system command values leave the low four bits free for the system's own use, so a
// WM_SYSCOMMAND handler compares (wParam & 0xFFF0) against these.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// WM_NCCALCSIZE results.
#define WVR_ALIGNTOP 0x0010
// Returned from WM_NCCALCSIZE when rgrc[1] and rgrc[2] of NCCALCSIZE_PARAMS name the rectangles
// whose bits may be kept.
#define WVR_VALIDRECTS 0x0400

// Dialog codes.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// DLGC_WANTMESSAGE and DLGC_WANTALLKEYS are the same bit.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
// IDOK and IDCANCEL are the control ids a dialog's Enter and Escape keys report through
// WM_COMMAND.
#define IDOK 1
#define IDCANCEL 2

// Button styles, messages, states and notifications.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
// Button types are numbers in the low four bits, not flags: BS_CHECKBOX (2) shares a bit with
// BS_AUTOCHECKBOX (3) and BS_GROUPBOX (7), so a type is tested with (style & BS_TYPEMASK) ==
// BS_CHECKBOX.
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// BS_CENTER is BS_LEFT | BS_RIGHT (0x0100 | 0x0200 = 0x0300), and BS_VCENTER is BS_TOP | BS_BOTTOM
// (0x0400 | 0x0800 = 0x0C00), so alignment is read by comparing the masked pair, not by single
// bits.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
// BM_GETCHECK answers one of the first three values; BM_GETSTATE can combine the check value with
// BST_PUSHED and BST_FOCUS.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// Static styles and notifications.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
// Static types are numbers in the low five bits: SS_LEFT is 0, so a type test is (style &
// SS_TYPEMASK) == SS_SIMPLE rather than a single &.
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_EDITCONTROL 0x00002000L
#define SS_ENDELLIPSIS 0x00004000L
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

// WM_PRINT and WM_PRINTCLIENT options.
#define PRF_CHECKVISIBLE 0x00000001L
#define PRF_NONCLIENT 0x00000002L
#define PRF_CLIENT 0x00000004L
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CHILDREN 0x00000010L

// Dialog default buttons.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// DM_GETDEFID puts this in the high word of its answer when the dialog has a default button, with
// that button's id in the low word.
#define DC_HASDEFID 0x534B

// Keyboard cues (WM_CHANGEUISTATE, WM_UPDATEUISTATE, WM_QUERYUISTATE).
#define UIS_SET 1
// WM_CHANGEUISTATE and WM_UPDATEUISTATE carry one of these actions in the low word of wParam and
// UISF_* flags in the high word.
#define UIS_CLEAR 2
#define UIS_INITIALIZE 3
#define UISF_HIDEFOCUS 0x1
#define UISF_HIDEACCEL 0x2
#define UISF_ACTIVE 0x4

// Owner drawing.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_COMBOBOXEDIT 0x1000
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
// VK_SHIFT, VK_CONTROL and VK_MENU (the Alt key) name either side of the key; VK_LSHIFT through
// VK_RMENU name one side.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The keypad digits run from 0x60 to 0x69; the main-row digits and letters use their character
// codes ('0' is 0x30, 'A' is 0x41) and have no names here.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys follow one another: Fn is VK_F1 + n - 1, so F4 is 0x70 + 3 = 0x73 and F12 is 0x70
// + 11 = 0x7B.
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// PeekMessage options.
#define PM_NOREMOVE 0x0000
// Without PM_REMOVE (PM_NOREMOVE is 0), PeekMessageW leaves the message in the queue, so the next
// GetMessageW returns it again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// SendMessageTimeout options.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
// With SMTO_ERRORONEXIT, SendMessageTimeoutW answers 0 when the receiving thread ends before
// replying.
#define SMTO_ERRORONEXIT 0x0020

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001
// The paired flags choose opposite actions (RDW_INVALIDATE against RDW_VALIDATE, RDW_ERASE against
// RDW_NOERASE, RDW_FRAME against RDW_NOFRAME); a caller sets at most one of each pair.
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// GetDCEx flags.
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L

// DrawText formats.
#define DT_TOP 0x00000000
// DT_LEFT and DT_TOP are 0 and name the defaults, so they cannot be tested with &; a format is
// left-aligned when neither DT_CENTER nor DT_RIGHT is set.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// With DT_CALCRECT, DrawTextW measures instead of drawing: it widens or lowers the rectangle to
// fit the text and answers the height.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Only DrawTextExW takes a writable text (LPWSTR), and DT_MODIFYSTRING has it write the ellipsized
// text back into that buffer, which must have room for the extra ellipsis.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// Each edge kind pairs an outer and an inner border: EDGE_ETCHED is 0x0002 | 0x0004 = 0x0006, and
// EDGE_BUMP is 0x0001 | 0x0008 = 0x0009.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// With BF_ADJUST, DrawEdge shrinks the rectangle it was given (which is why it takes a writable
// LPRECT) to what lies inside the drawn edge.
#define BF_ADJUST 0x2000

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
// A class's hbrBackground may be a colour index plus 1, such as (HBRUSH)(COLOR_WINDOW + 1) = 6;
// the + 1 keeps COLOR_SCROLLBAR (0) from reading as a null brush.
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// Index 25 has no name; COLOR_HOTLIGHT is 26.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
// The indices are not in order (SM_MOUSEPRESENT 19 follows SM_CYVSCROLL 20), and SM_REMOTESESSION
// 0x1000 lies far beyond the rest, so they are not suited to sizing a table.
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_MOUSEPRESENT 19
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_CMOUSEBUTTONS 43
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
// The count of display monitors; the SM_*VIRTUALSCREEN metrics give the rectangle that spans all
// of them, whose left and top can be negative.
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_REMOTESESSION 0x1000
#define SM_CXPADDEDBORDER 92

// SystemParametersInfo actions.
#define SPI_GETWORKAREA 0x0030
// SPI_GETWHEELSCROLLLINES and SPI_GETFONTSMOOTHING write through `value` into a UINT and a BOOL;
// SPI_GETWORKAREA writes a RECT.
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETFONTSMOOTHING 0x004A

// Monitors.
#define MONITOR_DEFAULTTONULL 0x00000000
// With MONITOR_DEFAULTTONULL a point or rectangle off every monitor answers null; the other two
// flags answer the primary or the nearest monitor instead.
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
// The length in WCHARs of MONITORINFOEXW's szDevice, NUL included.
#define CCHDEVICENAME 32

// Layered windows.
#define LWA_COLORKEY 0x00000001
// The flags say which of SetLayeredWindowAttributes' key and alpha take effect; the other argument
// is then ignored.
#define LWA_ALPHA 0x00000002

// Icons.
#define ICON_SMALL 0
#define ICON_BIG 1
// ICON_SMALL2 asks WM_GETICON for the small icon the system would use.
#define ICON_SMALL2 2

// Stock cursors and icons.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
// Stock cursors are loaded with a null instance, as in LoadCursorW(nullptr, IDC_ARROW).
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
// Has the same number (32512) as IDC_ARROW; which of the two is meant depends only on whether
// LoadIconW or LoadCursorW receives it.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)

// pt is in screen coordinates and time is the value GetMessageTime reports; GetMessageW and
// PeekMessageW fill every field.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

// cbSize must hold sizeof(WNDCLASSEXW); RegisterClassExW reads the fields after it according to
// that size.
typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

// The older form: WNDCLASSEXW without cbSize and hIconSm.
typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// The geometry lies in the opposite order to CreateWindowExW's arguments (cy, cx, y, x, not x, y,
// width, height), so copying field by field from those arguments must follow the names.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

// rcPaint is the part to repaint, in client coordinates; fErase tells whether the background still
// needs erasing.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// flags holds SWP_* values; WM_WINDOWPOSCHANGING lets a handler edit this structure before the
// move takes effect.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// On WM_NCCALCSIZE with wParam TRUE, rgrc[0] comes in as the new window rectangle and goes out as
// the new client rectangle; rgrc[1] and rgrc[2] matter only with WVR_VALIDRECTS.
typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

// ptReserved is unused; the rest are limits a WM_GETMINMAXINFO handler may lower or raise.
typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

// Starts with the same fields as MONITORINFO, so its address can be passed to GetMonitorInfoW's
// LPMONITORINFO with cbSize set to sizeof(MONITORINFOEXW) to ask for szDevice as well.
typedef struct tagMONITORINFOEXW {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
  WCHAR szDevice[CCHDEVICENAME];
} MONITORINFOEXW, *LPMONITORINFOEXW;

// DrawIconEx flags.
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
// DI_MASK | DI_IMAGE (0x0001 | 0x0002 = 0x0003).
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

// fIcon is TRUE for an icon and FALSE for a cursor; xHotspot and yHotspot matter for cursors.
typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

// cbSize must hold sizeof(DRAWTEXTPARAMS); iTabLength counts average character widths, and
// uiLengthDrawn is filled in with the units processed.
typedef struct tagDRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

// CtlType holds an ODT_* value, itemAction ODA_* flags and itemState ODS_* flags; hDC and rcItem
// say where the owner draws.
typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// A WM_MEASUREITEM handler fills in itemWidth and itemHeight; the other fields identify the item.
typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

#ifdef __cplusplus
extern "C" {
#endif

// Window classes.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
// Takes the same data as RegisterClassExW but has no small icon and no cbSize.
ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
int WINAPI GetClassNameW(HWND hwnd, LPWSTR name, int maxCount);
// Takes GCLP_* and GCL_* indices, not the GWL_* window indices, which reuse some of the same
// numbers.
ULONG_PTR WINAPI GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR WINAPI SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);

// Windows.
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// CreateWindowW is CreateWindowExW with an extended style of 0.
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
BOOL WINAPI IsChild(HWND parent, HWND hwnd);
HWND WINAPI GetParent(HWND hwnd);
// Answers the previous parent; the window's position stays in client coordinates of the new
// parent.
HWND WINAPI SetParent(HWND hwnd, HWND parent);
HWND WINAPI GetWindow(HWND hwnd, UINT relation);
HWND WINAPI GetAncestor(HWND hwnd, UINT flags);
HWND WINAPI GetTopWindow(HWND hwnd);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param);
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param);
// Answers the creating thread's id and, when processId is not null, stores the process id there.
DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// One desktop per login: every thread's desktop is the same, and EnumDesktopWindows sees what
// EnumWindows sees (this user's top-level windows of every process). A null desktop is the
// calling thread's.
HDESK WINAPI GetThreadDesktop(DWORD threadId);
BOOL WINAPI EnumDesktopWindows(HDESK desktop, WNDENUMPROC callback, LPARAM param);
// Waits at most `milliseconds` until the process has published a top-level window: 0 then,
// WAIT_TIMEOUT when it has none in time, WAIT_FAILED when it has ended or the handle names no
// process.
DWORD WINAPI WaitForInputIdle(HANDLE process, DWORD milliseconds);
// The 32-bit forms carry a LONG; the Ptr forms carry a LONG_PTR, which is wide enough for the
// pointer-valued indices such as GWLP_WNDPROC and GWLP_USERDATA.
LONG WINAPI GetWindowLongW(HWND hwnd, int index);
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
// Answers the id a child window was given in CreateWindowExW's menu argument, which GetDlgItem
// looks up.
int WINAPI GetDlgCtrlID(HWND hwnd);
HWND WINAPI GetDlgItem(HWND dialog, int id);
BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
// maxCount counts the NUL: with 10, at most 9 units of text are copied; the answer excludes the
// NUL.
int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
int WINAPI GetWindowTextLengthW(HWND hwnd);

// Geometry.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Answers whether the window was visible before the call, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int command);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI IsZoomed(HWND hwnd);
BOOL WINAPI BringWindowToTop(HWND hwnd);
// GetWindowRect answers screen coordinates of the whole window; GetClientRect answers client
// coordinates, so its left and top are 0.
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
// The answer packs the horizontal offset added in the low word and the vertical offset in the high
// word.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
HWND WINAPI WindowFromPoint(POINT point);
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
// Grows a wanted client rectangle into the window rectangle that the given styles need around it.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
int WINAPI SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
int WINAPI GetWindowRgn(HWND hwnd, HRGN region);
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);

// Messages.
BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
// first and last of 0 and 0 take any message, and a null hwnd takes messages of any of the
// thread's windows.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL WINAPI WaitMessage(void);
// Turns key messages into WM_CHAR, WM_DEADCHAR and their WM_SYS* forms, which it posts to the
// queue; the key message itself still needs DispatchMessageW.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageW(const MSG* msg);
// PostMessageW queues and returns at once; SendMessageW waits until the window procedure returns
// and answers its result.
BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// *result receives the window procedure's answer; the return value is 0 when the call timed out or
// failed.
LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                                   PDWORD_PTR result);
BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI InSendMessage(void);
BOOL WINAPI ReplyMessage(LRESULT result);
LONG WINAPI GetMessageTime(void);
DWORD WINAPI GetMessagePos(void);
// For subclassing: the procedure replaced through SetWindowLongPtrW(GWLP_WNDPROC) is kept and
// called through this for the messages the new procedure passes on.
LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same name gives the same message number to every caller, so unrelated windows can agree on a
// message without fixing its number.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
// Handles a dialog's navigation keys; when it answers TRUE the message has been processed and must
// not go through TranslateMessage and DispatchMessageW again.
BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg);
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Timers.
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

// Painting.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// Each DC from GetDC, GetDCEx or GetWindowDC is given back with ReleaseDC for the same window.
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC WINAPI GetWindowDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC dc);
HWND WINAPI WindowFromDC(HDC dc);
// A null rect invalidates the whole client area; erase asks for WM_ERASEBKGND before the next
// paint.
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect);
BOOL WINAPI ValidateRgn(HWND hwnd, HRGN region);
// Sends WM_PAINT straight to the window procedure when the update region is not empty, instead of
// waiting for the queue.
BOOL WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int WINAPI GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
// The right and bottom edges are left out: rect (0, 0, 10, 10) fills columns and rows 0 to 9, 100
// pixels.
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Draws by inverting pixels, so drawing the same rectangle a second time removes it.
BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// A count of -1 takes text up to its NUL; the answer is the height of the text drawn.
int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
int WINAPI DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
// The answer packs the width of the text in the low word and its height in the high word.
LONG WINAPI TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int tabCount, const INT* tabStops,
                           int tabOrigin);
BOOL WINAPI GrayStringW(HDC dc, HBRUSH brush, GRAYSTRINGPROC output, LPARAM data, int count, int x, int y, int width,
                        int height);
// Takes the COLOR_* indices; GetSysColorBrush answers a brush in that colour.
DWORD WINAPI GetSysColor(int index);
HBRUSH WINAPI GetSysColorBrush(int index);

// Keyboard, mouse, focus and activation.
HWND WINAPI SetCapture(HWND hwnd);
BOOL WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI GetForegroundWindow(void);
BOOL WINAPI SetForegroundWindow(HWND hwnd);
SHORT WINAPI GetAsyncKeyState(int key);
// Bit 15 (a negative answer) means down, bit 0 toggled: an answer of -127 (0xFF81) for VK_CAPITAL
// means Caps Lock is held and on.
SHORT WINAPI GetKeyState(int key);
BOOL WINAPI GetCursorPos(LPPOINT point);
BOOL WINAPI SetCursorPos(int x, int y);
// Answers the previous cursor, so a caller can put it back afterwards.
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor(void);
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
/// The string `id` of the module's string table (RT_STRING blocks of 16). With a buffer of
/// `bufferMax` > 0 units: copies at most bufferMax - 1 units and a NUL, answering the units
/// copied; with bufferMax 0: stores a read-only pointer to the text (not NUL-terminated) in
/// `*buffer` and answers its length. A missing string answers 0 and an empty buffer.
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
// Keeps a display count: the cursor is shown while the count is 0 or more; the answer is the new
// count, so calls must balance to restore the earlier state.
int WINAPI ShowCursor(BOOL show);
HICON WINAPI CreateIconIndirect(PICONINFO info);
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info);
BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree,
                       UINT flags);
BOOL WINAPI DestroyIcon(HICON icon);
HICON WINAPI CreateIconFromResource(PBYTE bits, DWORD size, BOOL icon, DWORD version);
HICON WINAPI CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version, int width, int height,
                                      UINT flags);
BOOL WINAPI DestroyCursor(HCURSOR cursor);
// In milliseconds; a second click counts as a double click only inside this time and inside
// SM_CXDOUBLECLK by SM_CYDOUBLECLK.
UINT WINAPI GetDoubleClickTime(void);

// Rectangles.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT dest, const RECT* source);
// Negative amounts shrink: (10, 10, 20, 20) inflated by 2 and 3 becomes (8, 7, 22, 23).
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
// When a and b do not overlap, dest becomes empty and the answer is FALSE.
BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b);
// TRUE when right <= left or bottom <= top, so a rectangle with zero width counts as empty
// whatever its height.
BOOL WINAPI IsRectEmpty(const RECT* rect);
// Left and top are inside, right and bottom are not: (0, 0, 10, 10) holds (0, 0) but not (10, 5).
BOOL WINAPI PtInRect(const RECT* rect, POINT point);
BOOL WINAPI EqualRect(const RECT* a, const RECT* b);

// Metrics, colours and monitors.
int WINAPI GetSystemMetrics(int index);
BOOL WINAPI SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
HMONITOR WINAPI MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD flags);
// info->cbSize must be set first, to sizeof(MONITORINFO) or sizeof(MONITORINFOEXW), which tells
// the call how much to fill.
BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
BOOL WINAPI EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM param);

// File drops from the shell.
void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept);
// Index 0xFFFFFFFF answers the number of files; a null file answers one file's length without its
// NUL, so a buffer of that + 1 holds it.
UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT count);
BOOL WINAPI DragQueryPoint(HDROP drop, LPPOINT point);
// Ends use of the drop; the HDROP is not to be used afterwards.
void WINAPI DragFinish(HDROP drop);

#ifdef __cplusplus
}
#endif

// Combo boxes, list boxes and scroll bars.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// Combo types are numbers in the low two bits: CBS_DROPDOWNLIST (3) has both bits of CBS_SIMPLE
// (1) and CBS_DROPDOWN (2), so the type is tested with (style & 3) == CBS_DROPDOWNLIST.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
// CB_ADDSTRING and CB_INSERTSTRING answer the new item's index, or CB_ERR or CB_ERRSPACE.
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_SETMINVISIBLE 0x1701
#define CB_GETMINVISIBLE 0x1702

// CBN_ERRSPACE is -1, while LBN_ERRSPACE is -2, so code shared between combo and list boxes
// compares with the constant of its own control.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L
// Marks the list box that a combo box keeps as its drop-down list.
#define LBS_COMBOBOX 0x8000L

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
// Extended selection (LBS_EXTENDEDSEL): several rows, a caret and an anchor.
#define LBS_EXTENDEDSEL 0x0800L
#define LB_GETSEL 0x0187
#define LB_SETSEL 0x0185
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
// Selects the range from wParam to lParam; with wParam above lParam it deselects that range
// instead.
#define LB_SELITEMRANGEEX 0x0183
#define LB_GETITEMHEIGHT 0x01A1
// The answer packs the nearest item's index in the low word and 1 in the high word when the point
// lies outside the client area.
#define LB_ITEMFROMPOINT 0x01A9
// Searching the rows' texts (item data in a list without strings).
#define LB_FINDSTRING 0x018F
// LB_FINDSTRINGEXACT matches whole texts; LB_FINDSTRING matches texts that begin with the string.
#define LB_FINDSTRINGEXACT 0x01A2

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Scroll bars: which bar, what WM_VSCROLL asks, and what SCROLLINFO carries.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// SB_BOTH names both window bars at once, as used by ShowScrollBar.
#define SB_BOTH 3
// The vertical and horizontal scroll requests share values (SB_LINEUP equals SB_LINELEFT, SB_TOP
// equals SB_LEFT), so one handler serves both; the request is in the low word of wParam.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// SB_THUMBTRACK comes while the thumb is dragged and SB_THUMBPOSITION when it is let go; the
// position is in the high word of wParam.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// SIF_ALL is 0x0001 | 0x0002 | 0x0004 | 0x0010 = 0x0017 and leaves out SIF_DISABLENOSCROLL, which
// must be added by itself.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// With nPage set, the highest reachable position is nMax - nPage + 1: nMin 0, nMax 99 and nPage 10
// stop nPos at 90.
typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

#define STATE_SYSTEM_PRESSED 0x00000008
// Values for COMBOBOXINFO's stateButton.
#define STATE_SYSTEM_INVISIBLE 0x00008000

// cbSize must hold sizeof(COMBOBOXINFO) before GetComboBoxInfo fills in the rest.
typedef struct tagCOMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;
  RECT rcButton;
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;
  HWND hwndList;
} COMBOBOXINFO, *PCOMBOBOXINFO, *LPCOMBOBOXINFO;

#ifdef __cplusplus
extern "C" {
#endif

BOOL WINAPI GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info);
/// Only SB_VERT is kept; SB_HORZ and SB_CTL fail with ERROR_NOT_SUPPORTED.
int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
// Fills only the members that info->fMask names, and cbSize must hold sizeof(SCROLLINFO).
BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
// Answers the previous position, not the new one.
int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int WINAPI GetScrollPos(HWND hwnd, int bar);
BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL WINAPI GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show);

#ifdef __cplusplus
}
#endif
