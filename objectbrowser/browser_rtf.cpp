// browser_rtf.cpp - the rich-text document of the object Browser's panes.
#include "objectbrowser/browser_rtf.h"

#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "objectbrowser/multi_tree.h"

namespace qxlib::browser {
namespace {

constexpr size_t kFormatRoom = 4096;
constexpr int kEmptyListImage = 65534;

// Room for at least `needed` characters and the end: doubled, so that a long document is copied few times. A
// first block for a document whose size is known is taken at that size, so that none of it is copied or cleared
// again.
bool Reserve(ShrPool* pool, RtfText* rtf, size_t needed, bool exact = false) {
  if (rtf->text && static_cast<size_t>(rtf->capacity) > needed) return true;
  // An empty block taken again that is too small has nothing to keep: it is not copied on growing.
  if (exact && rtf->text && rtf->length == 0) RtfFree(pool, rtf);
  size_t capacity = rtf->capacity > 0 ? static_cast<size_t>(rtf->capacity) : 256;
  if (exact && !rtf->text) capacity = std::max(capacity, needed + 1);
  while (capacity <= needed) capacity *= 2;
  if (capacity > 0x3FFFFFFF) return false;
  void* grown = rtf->text ? ShrHeapRealloc(pool, rtf->text, capacity * sizeof(WCHAR))
                          : ShrHeapAlloc(pool, capacity * sizeof(WCHAR), 0);
  if (!grown) return false;
  rtf->text = static_cast<LPWSTR>(grown);
  rtf->capacity = static_cast<LONG>(capacity);
  return true;
}

void AppendEscaped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += u'\\';
      out += c;
    } else if (c < 0x80) {
      out += c;
    } else {
      out += text::Format(u"\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
    }
  }
}

constexpr std::u16string_view kParagraphsStart = u"\\pard \r\n\\plain \\f1 \\fs16 ";
constexpr std::u16string_view kTab = u"\\tab ", kParagraphEnd = u" \r\n\\par \r\n";

// A pane's visible lines, read once before any is written, so that the document is sized once.
class PaneParagraphs {
 public:
  PaneParagraphs(ShrPool* pool, HWND pane) : m_pool(pool) {
    HIMAGELIST list = TreeView_GetImageList(pane, TVSIL_NORMAL);
    // A picture is drawn when a line first shows its image: a list holds many more images than a pane shows.
    m_pictures.resize(static_cast<size_t>(std::max(0, ShrImageListGetCount(list))));
    for (HTREEITEM item = TreeView_GetRoot(pane); item; item = TreeView_GetNextItem(pane, item, TVGN_NEXTVISIBLE)) {
      Line line{};
      for (HTREEITEM up = TreeView_GetParent(pane, item); up; up = TreeView_GetParent(pane, up)) ++line.depth;
      TVITEMW query{};
      query.mask = TVIF_IMAGE;
      query.hItem = item;
      TreeView_GetItem(pane, &query);
      if (query.iImage != kEmptyListImage && query.iImage >= 0 && static_cast<size_t>(query.iImage) < m_pictures.size()) {
        Picture& picture = m_pictures[static_cast<size_t>(query.iImage)];
        if (!picture.drawn) {
          picture.text = PL_RtfImagePicture(pool, list, query.iImage);
          picture.length = picture.text ? text::Length(picture.text) : 0;
          picture.drawn = true;
        }
        if (picture.text) line.picture = query.iImage;
      }
      m_texts += u' ';
      AppendEscaped(m_texts, BrowserTree_ItemText(pane, item, 401));
      line.textEnd = m_texts.size();
      m_size += line.depth * kTab.size() + (line.picture >= 0 ? m_pictures[static_cast<size_t>(line.picture)].length : 0) +
                kParagraphEnd.size();
      m_lines.push_back(line);
    }
    m_size += m_texts.size() + kParagraphsStart.size();
  }
  ~PaneParagraphs() {
    for (const Picture& picture : m_pictures) ShrHeapFree(m_pool, picture.text);
  }
  PaneParagraphs(const PaneParagraphs&) = delete;
  PaneParagraphs& operator=(const PaneParagraphs&) = delete;

  // Characters the paragraphs take.
  size_t Size() const { return m_size; }

  void AppendTo(RtfText* rtf) const {
    RtfAppendRaw(m_pool, rtf, kParagraphsStart);
    size_t textStart = 0;
    for (const Line& line : m_lines) {
      for (size_t i = 0; i < line.depth; ++i) RtfAppendRaw(m_pool, rtf, kTab);
      if (line.picture >= 0) {
        const Picture& picture = m_pictures[static_cast<size_t>(line.picture)];
        RtfAppendRaw(m_pool, rtf, std::u16string_view(picture.text, picture.length));
      }
      RtfAppendRaw(m_pool, rtf, std::u16string_view(m_texts).substr(textStart, line.textEnd - textStart));
      RtfAppendRaw(m_pool, rtf, kParagraphEnd);
      textStart = line.textEnd;
    }
  }

 private:
  struct Picture {
    LPWSTR text = nullptr;
    size_t length = 0;
    bool drawn = false;
  };
  struct Line {
    size_t depth;
    int picture = -1;
    size_t textEnd;  // in m_texts, where the line's " " and escaped text end
  };
  ShrPool* m_pool;
  std::vector<Picture> m_pictures;
  std::vector<Line> m_lines;
  std::u16string m_texts;
  size_t m_size = 0;
};

void PutWord(std::vector<BYTE>& out, unsigned value) {
  out.push_back(static_cast<BYTE>(value & 0xFF));
  out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

void PutLong(std::vector<BYTE>& out, unsigned value) {
  PutWord(out, value & 0xFFFF);
  PutWord(out, value >> 16);
}

// A metafile record of four words or more: its size in words, its function, its parameters.
void PutRecord(std::vector<BYTE>& out, unsigned words, unsigned function, std::initializer_list<unsigned> parameters) {
  PutLong(out, words);
  PutWord(out, function);
  for (unsigned parameter : parameters) PutWord(out, parameter);
}

}  // namespace

std::u16string RtfEscape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

bool RtfAppendRaw(ShrPool* pool, RtfText* rtf, std::u16string_view text) {
  if (!rtf || text.empty()) return true;
  size_t length = rtf->text ? static_cast<size_t>(rtf->length) : 0;
  if (!Reserve(pool, rtf, length + text.size() + 2)) return false;
  std::memcpy(rtf->text + length, text.data(), text.size() * sizeof(WCHAR));
  rtf->length = static_cast<LONG>(length + text.size());
  rtf->text[rtf->length] = 0;
  return true;
}

void RtfFree(ShrPool* pool, RtfText* rtf) {
  if (!rtf) return;
  ShrHeapFree(pool, rtf->text);
  *rtf = RtfText{};
}

}  // namespace qxlib::browser

using namespace qxlib::browser;

void PL_RtfAppend(ShrPool* pool, RtfText* rtf, LPCWSTR format, ...) {
  if (!rtf || !format || !*format) return;
  size_t length = text::Length(format);
  std::u16string formatted;
  if (length <= 1024) {
    va_list args;
    va_start(args, format);
    formatted = text::FormatV(format, args);
    va_end(args);
    if (formatted.size() > kFormatRoom - 1) formatted.resize(kFormatRoom - 1);
  } else if (length < kFormatRoom && std::u16string_view(format).find(u'%') == std::u16string_view::npos) {
    formatted = format;
  } else {
    return;
  }
  RtfAppendRaw(pool, rtf, formatted);
}

LONG PL_RtfAppendHex(ShrPool* pool, RtfText* rtf, const BYTE* bytes, LONG count) {
  if (!rtf || !bytes || count <= 0) return 0;
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string digits;
  digits.reserve(static_cast<size_t>(count) * 2);
  for (LONG i = 0; i < count; ++i) {
    digits += kDigits[bytes[i] >> 4];
    digits += kDigits[bytes[i] & 0xF];
  }
  RtfAppendRaw(pool, rtf, digits);
  return 0;
}

LPWSTR PL_RtfImagePicture(ShrPool* pool, HIMAGELIST list, int image) {
  int width = 0, height = 0;
  if (!ShrImageListGetIconSize(list, &width, &height) || width <= 0 || height <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  RECT all{0, 0, width, height};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ShrDrawImage(list, image, memory, 0, 0, TRUE);
  SelectObject(memory, previous);
  const unsigned size = static_cast<unsigned>(((4 * width + 31) / 32) * 4 * height);
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
  header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header->bmiHeader.biWidth = width;
  header->bmiHeader.biHeight = height;
  header->bmiHeader.biPlanes = 1;
  header->bmiHeader.biBitCount = 4;
  header->bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> pixels(size);
  int read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), header, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (read != height) return nullptr;
  // The bitmap's information as the metafile carries it: the 40-byte header with the image size, the colours.
  header->bmiHeader.biSizeImage = size;
  header->bmiHeader.biXPelsPerMeter = header->bmiHeader.biYPelsPerMeter = 0;
  header->bmiHeader.biClrUsed = header->bmiHeader.biClrImportant = 0;
  std::vector<BYTE> metafile;
  PutWord(metafile, 1);
  PutWord(metafile, 9);
  PutWord(metafile, 0x0300);
  PutLong(metafile, (size + 204) / 2);
  PutWord(metafile, 0);
  PutLong(metafile, (size + 132) / 2);
  PutWord(metafile, 0);
  PutRecord(metafile, 5, 0x020B, {0, 0});
  PutRecord(metafile, 5, 0x020C, {static_cast<unsigned>(height), static_cast<unsigned>(width)});
  PutRecord(metafile, 5, 0x0209, {0, 0});
  PutRecord(metafile, 5, 0x0201, {0xFFFF, 0x00FF});
  PutRecord(metafile, 4, 0x0107, {3});
  PutRecord(metafile, (size + 132) / 2, 0x0F43,
            {0x0020, 0x00CC, 0, static_cast<unsigned>(height), static_cast<unsigned>(width), 0, 0,
             static_cast<unsigned>(height), static_cast<unsigned>(width), 0, 0});
  RtfText picture{};
  PL_RtfAppend(pool, &picture, u"{{\\pict\\wmetafile8");
  PL_RtfAppend(pool, &picture, u"\\picwgoal%d\\pichgoal250 \\picbmp\\picbpp%d ",
               static_cast<int>(static_cast<double>(width) / height * 250), 4);
  PL_RtfAppendHex(pool, &picture, metafile.data(), static_cast<LONG>(metafile.size()));
  PL_RtfAppendHex(pool, &picture, info.data(), static_cast<LONG>(info.size()));
  PL_RtfAppendHex(pool, &picture, pixels.data(), static_cast<LONG>(pixels.size()));
  const BYTE end[6] = {3, 0, 0, 0, 0, 0};
  PL_RtfAppendHex(pool, &picture, end, 6);
  PL_RtfAppend(pool, &picture, u"}} ");
  return picture.text;
}

void PL_AppendRtfTreeParagraphs(ShrPool* pool, HWND pane, RtfText* rtf) {
  if (!rtf) return;
  PaneParagraphs paragraphs(pool, pane);
  Reserve(pool, rtf, (rtf->text ? static_cast<size_t>(rtf->length) : 0) + paragraphs.Size() + 2, true);
  paragraphs.AppendTo(rtf);
}

void PL_BuildBrowserRtf(ShrPool* pool, HWND tabs, HWND panes, RtfText* rtf) {
  WCHAR label[257] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = label;
  tab.cchTextMax = 257;
  TabCtrl_GetItem(tabs, TabCtrl_GetCurSel(tabs), &tab);
  HWND left = LeftPane(panes), right = RightPane(panes);
  std::u16string selected = BrowserTree_ItemText(left, TreeView_GetSelection(left), 257);
  auto text = [](UINT id) { return LoadText(id, 150); };
  // Both panes are read first: the document is then taken at its size, with room for the texts around them.
  const PaneParagraphs leftLines(pool, left), rightLines(pool, right);
  if (rtf && (!rtf->text || rtf->length == 0))
    Reserve(pool, rtf, leftLines.Size() + rightLines.Size() + 3 * kFormatRoom, true);
  PL_RtfAppend(pool, rtf, u"{\\rtf1\\ansi\r\n");
  ShrTime now{};
  ShrGetLocalTime(&now);
  PL_RtfAppend(pool, rtf, text(30397).c_str(), now.year + 1900, now.month + 1, now.day, now.hour, now.minute);
  PL_RtfAppend(pool, rtf, u"{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}{\\f1\\fswiss Helvetica;}"
                          u"{\\f2\\froman\\fcharset2\\fprq2 Symbol;}}\r\n");
  for (LPCWSTR part : {u"\\deff0 \r\n", u"\\pard \r\n", u"\\deftab300\\cbn0\\cfn4\\ql ", u"\\par \r\n"})
    PL_RtfAppend(pool, rtf, part);
  PL_RtfAppend(pool, rtf, text(30398).c_str());
  PL_RtfAppend(pool, rtf, text(30399).c_str());
  for (LPCWSTR part : {u"\\par \r\n", u"\\pard \r\n", u"\\deftab300\\cbn0\\cfn4\\ql "}) PL_RtfAppend(pool, rtf, part);
  PL_RtfAppend(pool, rtf, text(30400).c_str(), RtfEscape(label).c_str());
  if (rtf) leftLines.AppendTo(rtf);
  PL_RtfAppend(pool, rtf, u"\\par \r\n");
  PL_RtfAppend(pool, rtf, text(30401).c_str(), RtfEscape(selected).c_str());
  if (rtf) rightLines.AppendTo(rtf);
  PL_RtfAppend(pool, rtf, u"\\par \r\n");
  PL_RtfAppend(pool, rtf, u"\\par }");
}
