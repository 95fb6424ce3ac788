// browser_rtf.cpp - the rich-text document of the object Browser's panes.
#include "objectbrowser/browser_rtf.h"

#include <qxshr190.h>
#include <qxshr190/image_lists.h>
#include <simd_text.h>
#include <win/tree_view_lines.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "objectbrowser/multi_tree.h"

namespace qxlib::browser {
namespace {

constexpr size_t kFormatRoom = 4096;
constexpr int kEmptyListImage = 65534;

// Room for at least `needed` characters and the end: doubled, so that a long document is copied few times. A
// first block for a document whose size is known is taken at that size, so that none of it is copied or cleared
// again.
template <typename Block>
bool Reserve(ShrPool* pool, Block* rtf, size_t needed, bool exact = false) {
  using Char = std::remove_pointer_t<decltype(rtf->text)>;
  if (rtf->text && static_cast<size_t>(rtf->capacity) > needed) return true;
  // An empty block taken again that is too small has nothing to keep: it is not copied on growing.
  if (exact && rtf->text && rtf->length == 0) RtfFree(pool, rtf);
  size_t capacity = rtf->capacity > 0 ? static_cast<size_t>(rtf->capacity) : 256;
  if (exact && !rtf->text) capacity = std::max(capacity, needed + 1);
  while (capacity <= needed) capacity *= 2;
  if (capacity > 0x3FFFFFFF) return false;
  void* grown = rtf->text ? ShrHeapRealloc(pool, rtf->text, capacity * sizeof(Char))
                          : ShrHeapAlloc(pool, capacity * sizeof(Char), 0);
  if (!grown) return false;
  rtf->text = static_cast<Char*>(grown);
  rtf->capacity = static_cast<decltype(rtf->capacity)>(capacity);
  return true;
}

bool IsPlain(char16_t c) { return c < 0x80 && c != u'\\' && c != u'{' && c != u'}'; }

// Into UTF-16 or into bytes: what the escapes write is 7-bit. Runs of plain characters go at once.
template <typename String>
void AppendEscaped(String& out, std::u16string_view text) {
  using Char = typename String::value_type;
  size_t at = 0;
  while (at < text.size()) {
    size_t run = at;
    while (run < text.size() && IsPlain(text[run])) ++run;
    if (run > at) {
      const size_t end = out.size();
      out.resize(end + (run - at));
      for (size_t i = at; i < run; ++i) out[end + (i - at)] = static_cast<Char>(text[i]);
      at = run;
      continue;
    }
    const char16_t c = text[at++];
    if (c < 0x80) {
      out += Char('\\');
      out += static_cast<Char>(c);
    } else {
      char code[16];
      int length = std::snprintf(code, sizeof(code), "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
      for (int i = 0; i < length; ++i) out += static_cast<Char>(code[i]);
    }
  }
}

// A piece of the document in the current code page; the Browser's own pieces are 7-bit.
std::string Narrow(std::u16string_view text) {
  if (!std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) return text::ToAnsi(text);
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
  return out;
}

// A format's text as the document takes it; empty when the format is refused.
std::u16string FormatPiece(LPCWSTR format, va_list args) {
  if (!format || !*format) return {};
  size_t length = text::Length(format);
  if (length <= 1024) {
    std::u16string formatted = text::FormatV(format, args);
    if (formatted.size() > kFormatRoom - 1) formatted.resize(kFormatRoom - 1);
    return formatted;
  }
  if (length < kFormatRoom && std::u16string_view(format).find(u'%') == std::u16string_view::npos) return format;
  return {};
}

std::string Formatted(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string formatted = FormatPiece(format, args);
  va_end(args);
  return Narrow(formatted);
}

// The picture of an image of the list as the document writes it (7-bit); empty when it cannot be drawn.
std::string DrawnPicture(HIMAGELIST list, int image);

struct Picture {
  std::string text;
  bool drawn = false;
};
using Pictures = std::vector<Picture>;

// The pictures drawn of a list's images, kept while the list stays as it was: the Browser's lists live as long
// as it does, and each document of its panes shows the same few images. Those of lists since changed or
// destroyed are let go.
std::shared_ptr<Pictures> PicturesOf(HIMAGELIST list) {
  const size_t count = static_cast<size_t>(std::max(0, ShrImageListGetCount(list)));
  const unsigned long long version = platform::ImageListVersion(list);
  if (version == 0) return std::make_shared<Pictures>(count);
  struct Kept {
    HIMAGELIST list;
    unsigned long long version;
    std::shared_ptr<Pictures> pictures;
  };
  thread_local std::vector<Kept> kept;
  std::erase_if(kept, [&](const Kept& one) {
    return one.list == list ? one.version != version : platform::ImageListVersion(one.list) != one.version;
  });
  for (const Kept& one : kept)
    if (one.list == list) return one.pictures;
  return kept.emplace_back(Kept{list, version, std::make_shared<Pictures>(count)}).pictures;
}

constexpr std::string_view kParagraphsStart = "\\pard \r\n\\plain \\f1 \\fs16 ";
constexpr std::string_view kTab = "\\tab ", kParagraphEnd = " \r\n\\par \r\n";
constexpr std::string_view kDocumentEnd = "\\par \r\n\\par }";

// A pane's visible lines, read once before any is written, so that the document is sized once.
class PaneParagraphs {
 public:
  explicit PaneParagraphs(HWND pane) : m_pane(pane) {
    m_list = TreeView_GetImageList(pane, TVSIL_NORMAL);
    // A picture is drawn when a line first shows its image: a list holds many more images than a pane shows.
    m_pictures = PicturesOf(m_list);
    if (!ReadVisibleLines()) ReadLines(TreeView_GetRoot(pane), 0);
    m_texts.resize(m_textsUsed);
    m_size += m_texts.size() + kParagraphsStart.size();
  }

  // Bytes the paragraphs take.
  size_t Size() const { return m_size; }

  // The paragraphs' pieces in order. A picture is one piece however many lines show it.
  template <typename Put>
  void ForEachPiece(Put&& put) const {
    put(kParagraphsStart);
    size_t textStart = 0;
    for (const Line& line : m_lines) {
      for (size_t i = 0; i < line.depth; ++i) put(kTab);
      if (line.picture >= 0) put(std::string_view((*m_pictures)[static_cast<size_t>(line.picture)].text));
      put(std::string_view(m_texts).substr(textStart, line.textEnd - textStart));
      textStart = line.textEnd;
    }
  }

  // Written straight into the block, which is sized for them first.
  void AppendTo(ShrPool* pool, RtfBytes* rtf) const {
    const size_t length = rtf->text ? rtf->length : 0;
    if (!Reserve(pool, rtf, length + m_size + 1)) return;
    char* out = rtf->text + length;
    ForEachPiece([&out](std::string_view piece) {
      std::memcpy(out, piece.data(), piece.size());
      out += piece.size();
    });
    rtf->length = static_cast<size_t>(out - rtf->text);
    rtf->text[rtf->length] = 0;
  }

 private:
  // The visible lines read from the tree in one go, as the messages below would give them; false, with none
  // read, when the tree cannot be read so or the parent gives a line's text or image (it is asked line by line).
  bool ReadVisibleLines() {
    std::vector<platform::TreeLine> lines;
    if (!platform::ReadVisibleTreeLines(m_pane, &lines)) return false;
    if (std::any_of(lines.begin(), lines.end(), [](const platform::TreeLine& line) {
          return line.textCallback || line.image == I_IMAGECALLBACK;
        }))
      return false;
    m_lines.reserve(lines.size());
    WCHAR* text = m_text->chars;
    for (const platform::TreeLine& line : lines) {
      // As TVM_GETITEMW copies it into the room the messages give it.
      const size_t count = std::min(line.text.size(), static_cast<size_t>(kLineRoom - 1));
      if (count) std::memcpy(text, line.text.data(), count * sizeof(WCHAR));
      text[count] = 0;
      AddLine(static_cast<size_t>(line.level), line.image, text);
    }
    return true;
  }

  // The visible lines from `first` and its siblings on, in the order a person reads them: an open line's
  // children after it. Each line is read with one request for its text, image and state.
  void ReadLines(HTREEITEM first, size_t depth) {
    for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(m_pane, item)) {
      WCHAR* text = m_text->chars;
      text[0] = 0;
      TVITEMW query{};
      query.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE;
      query.stateMask = TVIS_EXPANDED;
      query.hItem = item;
      query.pszText = text;
      query.cchTextMax = kLineRoom;
      if (!TreeView_GetItem(m_pane, &query)) text[0] = 0;
      AddLine(depth, query.iImage, text);
      if (query.state & TVIS_EXPANDED) ReadLines(TreeView_GetChild(m_pane, item), depth + 1);
    }
  }

  // A line of the image and text (in m_text) at that depth; a picture is drawn when a line first shows its image.
  void AddLine(size_t depth, int image, const WCHAR* text) {
    Line line{};
    line.depth = depth;
    if (image != kEmptyListImage && image >= 0 && static_cast<size_t>(image) < m_pictures->size()) {
      Picture& picture = (*m_pictures)[static_cast<size_t>(image)];
      if (!picture.drawn) {
        picture.text = DrawnPicture(m_list, image);
        picture.drawn = true;
      }
      if (!picture.text.empty()) line.picture = image;
    }
    AppendLineText(text);
    line.textEnd = m_textsUsed;
    m_size += line.depth * kTab.size() +
              (line.picture >= 0 ? (*m_pictures)[static_cast<size_t>(line.picture)].text.size() : 0);
    m_lines.push_back(line);
  }

  // " ", the escaped text and the paragraph's end (one piece to write), after the texts so far: the first
  // m_textsUsed bytes of m_texts, which is kept larger so that a line fits without growing it each time. A line's
  // text (a name) is nearly always plain: it is copied as it is read.
  void AppendLineText(const WCHAR* text) {
    char* out = Room(1 + kTextBuffer + kParagraphEnd.size());
    *out++ = ' ';
    const size_t plain = CopyPlain(text, out);
    m_textsUsed += 1 + plain;
    out += plain;
    if (text[plain]) {
      std::string escaped;
      AppendEscaped(escaped, std::u16string_view(text + plain, text::Length(text + plain)));
      std::memcpy(Room(escaped.size()), escaped.data(), escaped.size());
      m_textsUsed += escaped.size();
      out = Room(kParagraphEnd.size());
    }
    std::memcpy(out, kParagraphEnd.data(), kParagraphEnd.size());
    m_textsUsed += kParagraphEnd.size();
  }

  // Where `bytes` more of the texts go.
  char* Room(size_t bytes) {
    if (m_texts.size() < m_textsUsed + bytes) m_texts.resize(std::max(2 * m_texts.size(), m_textsUsed + bytes));
    return m_texts.data() + m_textsUsed;
  }

  // The characters of text up to its end or its first one to escape, narrowed into out; their count. The text is
  // in its buffer of kTextBuffer characters, whose last ones are always 0.
  static size_t CopyPlain(const WCHAR* text, char* out) {
    const size_t count = simdtext::FindStop(std::u16string_view(text, kTextBuffer), 0,
                                            {{u'\\', u'{', u'}', u'\\'}, /*below=*/1, /*above=*/0x7F});
    for (size_t at = 0; at < count; ++at) out[at] = static_cast<char>(text[at]);
    return count;
  }

  static constexpr int kLineRoom = 401;  // characters of a line's text, its end included
  // The line's text as read, a few characters past its room; zeroed once, so that the zeros past the room end
  // every scan.
  static constexpr size_t kTextBuffer = (kLineRoom + 7) / 8 * 8;
  struct LineText {
    WCHAR chars[kTextBuffer];
  };
  std::unique_ptr<LineText> m_text = std::make_unique<LineText>();
  HWND m_pane;
  HIMAGELIST m_list;
  struct Line {
    size_t depth;
    int picture = -1;
    size_t textEnd;  // in m_texts, where the line's " ", escaped text and paragraph end end
  };
  std::shared_ptr<Pictures> m_pictures;
  std::vector<Line> m_lines;
  std::string m_texts;
  size_t m_textsUsed = 0;
  size_t m_size = 0;
};

// Bytes appended to a UTF-16 document, as the code page reads them.
void AppendWidened(ShrPool* pool, RtfText* rtf, const RtfBytes& bytes) {
  if (!rtf || !bytes.text || bytes.length == 0) return;
  size_t length = rtf->text ? static_cast<size_t>(rtf->length) : 0;
  if (length == 0) Reserve(pool, rtf, bytes.length + 2, true);
  RtfAppendRaw(pool, rtf, text::FromAnsi(std::string_view(bytes.text, bytes.length)));
}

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

void AppendHex(std::string& out, const BYTE* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const size_t at = out.size();
  out.resize(at + 2 * count);
  char* to = out.data() + at;
  for (size_t i = 0; i < count; ++i) {
    *to++ = kDigits[bytes[i] >> 4];
    *to++ = kDigits[bytes[i] & 0xF];
  }
}

std::string DrawnPicture(HIMAGELIST list, int image) {
  int width = 0, height = 0;
  if (!ShrImageListGetIconSize(list, &width, &height) || width <= 0 || height <= 0) return {};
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
  if (read != height) return {};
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
  std::string picture = "{{\\pict\\wmetafile8";
  char goal[96];
  std::snprintf(goal, sizeof(goal), "\\picwgoal%d\\pichgoal250 \\picbmp\\picbpp%d ",
                static_cast<int>(static_cast<double>(width) / height * 250), 4);
  picture += goal;
  const BYTE end[6] = {3, 0, 0, 0, 0, 0};
  picture.reserve(picture.size() + 2 * (metafile.size() + info.size() + pixels.size() + sizeof(end)) + 3);
  for (const auto* bytes : {&metafile, &info, &pixels}) AppendHex(picture, bytes->data(), bytes->size());
  AppendHex(picture, end, sizeof(end));
  picture += "}} ";
  return picture;
}

}  // namespace

std::u16string RtfEscape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

namespace {

// Appends to a UTF-16 or a byte document alike.
template <typename Block, typename Char>
bool AppendRun(ShrPool* pool, Block* rtf, std::basic_string_view<Char> text) {
  if (!rtf || text.empty()) return true;
  size_t length = rtf->text ? static_cast<size_t>(rtf->length) : 0;
  if (!Reserve(pool, rtf, length + text.size() + 2)) return false;
  std::memcpy(rtf->text + length, text.data(), text.size() * sizeof(Char));
  rtf->length = static_cast<decltype(rtf->length)>(length + text.size());
  rtf->text[rtf->length] = 0;
  return true;
}

template <typename Block>
void FreeBlock(ShrPool* pool, Block* rtf) {
  if (!rtf) return;
  ShrHeapFree(pool, rtf->text);
  *rtf = Block{};
}

}  // namespace

bool RtfAppendRaw(ShrPool* pool, RtfText* rtf, std::u16string_view text) { return AppendRun(pool, rtf, text); }
bool RtfAppendBytes(ShrPool* pool, RtfBytes* rtf, std::string_view text) { return AppendRun(pool, rtf, text); }
void RtfFree(ShrPool* pool, RtfText* rtf) { FreeBlock(pool, rtf); }
void RtfFree(ShrPool* pool, RtfBytes* rtf) { FreeBlock(pool, rtf); }

struct BrowserDocument::Parts {
  Parts(HWND left, HWND right) : leftLines(left), rightLines(right) {}
  std::string head;
  PaneParagraphs leftLines;
  std::string middle;
  PaneParagraphs rightLines;
};

BrowserDocument::BrowserDocument(HWND tabs, HWND panes) {
  WCHAR label[257] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = label;
  tab.cchTextMax = 257;
  TabCtrl_GetItem(tabs, TabCtrl_GetCurSel(tabs), &tab);
  HWND left = LeftPane(panes), right = RightPane(panes);
  std::u16string selected = BrowserTree_ItemText(left, TreeView_GetSelection(left), 257);
  auto text = [](UINT id) { return LoadText(id, 150); };
  m_parts = std::make_unique<Parts>(left, right);
  std::string& head = m_parts->head;
  head = "{\\rtf1\\ansi\r\n";
  ShrTime now{};
  ShrGetLocalTime(&now);
  head += Formatted(text(30397).c_str(), now.year + 1900, now.month + 1, now.day, now.hour, now.minute);
  head += "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}{\\f1\\fswiss Helvetica;}"
          "{\\f2\\froman\\fcharset2\\fprq2 Symbol;}}\r\n";
  for (std::string_view part : {"\\deff0 \r\n", "\\pard \r\n", "\\deftab300\\cbn0\\cfn4\\ql ", "\\par \r\n"})
    head += part;
  head += Formatted(text(30398).c_str());
  head += Formatted(text(30399).c_str());
  for (std::string_view part : {"\\par \r\n", "\\pard \r\n", "\\deftab300\\cbn0\\cfn4\\ql "}) head += part;
  head += Formatted(text(30400).c_str(), RtfEscape(label).c_str());
  m_parts->middle = "\\par \r\n" + Formatted(text(30401).c_str(), RtfEscape(selected).c_str());
}

BrowserDocument::~BrowserDocument() = default;

size_t BrowserDocument::Size() const {
  return m_parts->head.size() + m_parts->leftLines.Size() + m_parts->middle.size() + m_parts->rightLines.Size() +
         kDocumentEnd.size();
}

namespace {

// The document's pieces in order; together they are the document.
template <typename Put>
void ForEachPieceOf(const BrowserDocument::Parts& parts, Put&& put) {
  put(std::string_view(parts.head));
  parts.leftLines.ForEachPiece(put);
  put(std::string_view(parts.middle));
  parts.rightLines.ForEachPiece(put);
  put(kDocumentEnd);
}

}  // namespace

void BrowserDocument::WriteTo(char* out) const {
  ForEachPieceOf(*m_parts, [&out](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  });
}

bool BrowserDocument::WriteInBlocks(char* block, size_t room,
                                    const std::function<bool(std::string_view)>& write) const {
  if (!block || room == 0) return false;
  size_t used = 0;
  bool written = true;
  ForEachPieceOf(*m_parts, [&](std::string_view piece) {
    while (written && !piece.empty()) {
      const size_t count = std::min(piece.size(), room - used);
      std::memcpy(block + used, piece.data(), count);
      used += count;
      piece.remove_prefix(count);
      if (used == room) {
        written = write(std::string_view(block, used));
        used = 0;
      }
    }
  });
  return written && (used == 0 || write(std::string_view(block, used)));
}

void BuildBrowserRtf(ShrPool* pool, HWND tabs, HWND panes, RtfBytes* rtf) {
  const BrowserDocument document(tabs, panes);
  if (!rtf) return;
  const size_t length = rtf->text ? rtf->length : 0;
  if (!Reserve(pool, rtf, length + document.Size() + 1, length == 0)) return;
  document.WriteTo(rtf->text + length);
  rtf->length = length + document.Size();
  rtf->text[rtf->length] = 0;
}

}  // namespace qxlib::browser

using namespace qxlib::browser;

void PL_RtfAppend(ShrPool* pool, RtfText* rtf, LPCWSTR format, ...) {
  if (!rtf) return;
  va_list args;
  va_start(args, format);
  std::u16string formatted = FormatPiece(format, args);
  va_end(args);
  RtfAppendRaw(pool, rtf, formatted);
}

LONG PL_RtfAppendHex(ShrPool* pool, RtfText* rtf, const BYTE* bytes, LONG count) {
  if (!rtf || !bytes || count <= 0) return 0;
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  const size_t length = rtf->text ? static_cast<size_t>(rtf->length) : 0;
  const size_t digits = static_cast<size_t>(count) * 2;
  if (!Reserve(pool, rtf, length + digits + 2)) return 0;
  LPWSTR out = rtf->text + length;
  for (LONG i = 0; i < count; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0xF];
  }
  rtf->length = static_cast<LONG>(length + digits);
  rtf->text[rtf->length] = 0;
  return 0;
}

LPWSTR PL_RtfImagePicture(ShrPool* pool, HIMAGELIST list, int image) {
  const std::string drawn = DrawnPicture(list, image);
  if (drawn.empty()) return nullptr;
  RtfText picture{};
  if (!RtfAppendRaw(pool, &picture, std::u16string(drawn.begin(), drawn.end()))) {
    RtfFree(pool, &picture);
    return nullptr;
  }
  return picture.text;
}

void PL_AppendRtfTreeParagraphs(ShrPool* pool, HWND pane, RtfText* rtf) {
  if (!rtf) return;
  PaneParagraphs paragraphs(pane);
  RtfBytes bytes{};
  paragraphs.AppendTo(pool, &bytes);
  AppendWidened(pool, rtf, bytes);
  RtfFree(pool, &bytes);
}

void PL_BuildBrowserRtf(ShrPool* pool, HWND tabs, HWND panes, RtfText* rtf) {
  RtfBytes bytes{};
  BuildBrowserRtf(pool, tabs, panes, rtf ? &bytes : nullptr);
  AppendWidened(pool, rtf, bytes);
  RtfFree(pool, &bytes);
}
