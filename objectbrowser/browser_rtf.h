// browser_rtf.h - the rich-text document of what the object Browser shows: the class list of the tab and the
// selected class's categories and members, one paragraph per visible line with the line's image as a picture.
#pragma once

#include <painter_exports.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "objectbrowser/browser_helpers.h"

// RtfText and PL_BuildBrowserRtf: painter_exports.h.

namespace qxlib::browser {

// A text as RTF shows it literally: "\", "{" and "}" escaped, every character above 7 bits as "\uN?" (N the
// signed 16-bit value), so that the document is 7-bit.
std::u16string RtfEscape(std::u16string_view text);
// Appends text as it stands (no formatting); false when the block cannot grow.
bool RtfAppendRaw(ShrPool* pool, RtfText* rtf, std::u16string_view text);
void RtfFree(ShrPool* pool, RtfText* rtf);

// The same document as bytes of the current code page (7-bit as the Browser writes it), as a file holds it: a
// block of a pool, always ended by a 0 byte; all zero before the first append.
struct RtfBytes {
  size_t capacity;  // bytes
  size_t length;    // bytes
  char* text;
};
bool RtfAppendBytes(ShrPool* pool, RtfBytes* rtf, std::string_view text);
void RtfFree(ShrPool* pool, RtfBytes* rtf);
// The document of the Browser's panes as the pieces it is made of, read from the panes once: each line's
// picture is drawn once however many lines show it, and the bytes are put together only where they are
// wanted, so that a view and its export do not fault in megabytes of fresh memory for a copy.
class BrowserDocument {
 public:
  BrowserDocument(HWND tabs, HWND panes);
  ~BrowserDocument();
  BrowserDocument(const BrowserDocument&) = delete;
  BrowserDocument& operator=(const BrowserDocument&) = delete;

  // Bytes of the whole document (7-bit, as the code page reads it).
  size_t Size() const;
  // The whole document into Size() bytes at out.
  void WriteTo(char* out) const;
  // The whole document a block at a time: the pieces are gathered into the `room` bytes at block, and each
  // full block, then the last, goes to write; false as soon as write answers false.
  bool WriteInBlocks(char* block, size_t room, const std::function<bool(std::string_view)>& write) const;

  struct Parts;  // what the document is made of, known where it is built

 private:
  std::unique_ptr<Parts> m_parts;
};

// The document of the Browser's panes, appended to rtf.
void BuildBrowserRtf(ShrPool* pool, HWND tabs, HWND panes, RtfBytes* rtf);

}  // namespace qxlib::browser

QX_BROWSER_EXPORT void PL_RtfAppend(ShrPool* pool, RtfText* rtf, LPCWSTR format, ...);
QX_BROWSER_EXPORT LONG PL_RtfAppendHex(ShrPool* pool, RtfText* rtf, const BYTE* bytes, LONG count);
QX_BROWSER_EXPORT LPWSTR PL_RtfImagePicture(ShrPool* pool, HIMAGELIST list, int image);
QX_BROWSER_EXPORT void PL_AppendRtfTreeParagraphs(ShrPool* pool, HWND pane, RtfText* rtf);
