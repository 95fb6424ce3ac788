// qxrtc190.h - the IDE's rich-text control: a window of class "QXRTC190" that holds one RTF document and a
// selection, and gives the document, the selection or its plain text back.
//
// Loading the module registers the class for every module; unloading it removes the class. Nothing is drawn:
// the control's window text is the document's plain text, which is also what it prints. The plain text ends a
// paragraph with CR LF, has a tab for "\tab", and leaves out what the document does not show (font, colour and
// style tables, information, pictures, "\*" groups). Positions of the selection count characters of the plain
// text.
#pragma once

#include <windows.h>

#define RTC_CONTROL_CLASS u"QXRTC190"

// The control's creation parameter. A record of fixed layout, packed as its callers fill it, with the
// offsets of the 32-bit record noted; the text and settings addresses are pointer-sized. Fields not listed
// are 0. The control takes a copy of the text when it is created.
#pragma pack(push, 1)
struct RtfCreateParams {
  DWORD frameColor;      // 0: 0x00C0C0C0
  LONG readOnly;         // 4: 1
  LONG wordWrap;         // 8: 1
  BYTE reserved0[48];
  LONG keepSelection;    // 60: 1, the selection stays when the control loses the focus
  LPCWSTR text;          // 64: the RTF document, NUL-terminated; null for an empty one
  BYTE reserved1[12];
  DWORD backColor;       // 80: 0x00FFFFFF
  BYTE reserved2[24];
  LONG zoom;             // 108: 1000, per mille
  BYTE reserved3[12];
  LONG marginLeft;       // 124: 1250, twips
  LONG marginTop;        // 128: 750
  LONG marginRight;      // 132: 1500
  LONG marginBottom;     // 136: 750
  BYTE reserved4[26];
  const void* settings;  // 166: the virtual machine's 796-byte rich-text settings (VmGetRichTextSettings)
};
#pragma pack(pop)
static_assert(sizeof(RtfCreateParams) == 178, "170 bytes with the two addresses widened");

// The control's messages. Lengths count characters and the terminating NUL, so that a caller who sizes a
// buffer by them has room for both; 0 means no text. A copy writes the text and its NUL and answers the
// characters written without the NUL; wParam is the buffer's capacity in characters, or 0 for a buffer sized
// by the matching length message.
#define RTC_PRINT 3014             // prints the plain text on the current printer: 1 printed, 0 not
#define RTC_GETRTF 3048            // lParam: buffer for the whole document
#define RTC_GETRTFLENGTH 3049      // the whole document's length
#define RTC_GETSELRTF 3111         // lParam: address of a buffer pointer; the selection as an RTF document
#define RTC_GETSELRTFLENGTH 3112   // the selection document's length; 0 when nothing is selected
// The control's own: lParam a document the caller keeps, unchanged, for as long as the control exists (wParam
// its length in characters); the control shows it in place of the one it was created with, without a copy of
// a document that may be megabytes. Answers 1.
#define RTC_SHOWKEPTRTF 3150
// The same for a document of bytes in the current code page (wParam its length in bytes), which a caller who
// writes the document to a file as bytes builds without a wide copy. The control reads it, and the messages
// above answer it, as the UTF-16 document the bytes convert to. Answers 1.
#define RTC_SHOWKEPTRTFBYTES 3151
// The same for a document its caller keeps as pieces and writes only when asked: lParam an RtfDocumentSource
// the caller keeps for as long as the control exists, wParam the document's length in bytes of the current
// code page. The control asks for the bytes once, when a message above or its text first needs them, and then
// answers as for RTC_SHOWKEPTRTFBYTES. Answers 1.
struct RtfDocumentSource {
  void* context;
  void (*write)(void* context, char* out);  // writes the document's bytes, exactly its length
};
#define RTC_SHOWRTFSOURCE 3152
// The selection is set and read as in an edit control: EM_SETSEL (first, last; last -1 for the end of the
// text, first -1 for no selection) and EM_GETSEL (wParam, lParam: DWORD addresses or null; answers
// MAKELONG(first, last)). WM_GETTEXT and WM_GETTEXTLENGTH answer the plain text.
