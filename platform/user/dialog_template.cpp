// dialog_template.cpp - reading and writing the binary dialog template forms.
#include "user/dialog_template.h"

#include <cstring>

#include "win/text.h"

namespace platform::user {
namespace {

// Converts dialog templates between DialogTemplate and their packed binary form.
// SerializeDialogTemplate appends fields through a Writer, always in the extended form;
// ParseDialogTemplate tells the two forms apart by the first two words and takes fields through a
// Reader. Both helpers only move forward, so the order of the calls is the layout, and a change on
// one side needs the same change on the other.
constexpr WORD kOrdinalMark = 0xFFFF;

struct ClassOrdinal {
  WORD ordinal;
  const char16_t* name;
};
// Used in both directions: writing turns "Button" into 0x80 and reading turns 0x80 back into
// "Button".
constexpr ClassOrdinal kClassOrdinals[] = {{0x80, u"Button"},    {0x81, u"Edit"},      {0x82, u"Static"},
                                           {0x83, u"ListBox"},   {0x84, u"ScrollBar"}, {0x85, u"ComboBox"}};

class Writer {
 public:
  // The type fixes the number of bytes written, which is why callers spell it out: Put<WORD>(0)
  // adds two bytes, Put<DWORD>(0) four.
  template <typename T>
  void Put(T value) {
    auto* raw = reinterpret_cast<const BYTE*>(&value);
    m_bytes.insert(m_bytes.end(), raw, raw + sizeof(T));
  }
  void PutString(std::u16string_view s) {
    for (char16_t c : s) Put<WORD>(c);
    Put<WORD>(0);
  }
  void PutName(const ResourceName& name) {
    if (name.Empty()) {
      Put<WORD>(0);
    } else if (name.IsId()) {
      Put<WORD>(kOrdinalMark);
      Put<WORD>(name.Id());
    } else {
      PutString(name.Name());
    }
  }
  void PutClass(const std::u16string& name) {
    // The comparison ignores case, so "button" also goes out as 0xFFFF, 0x0080; names outside the
    // table are written as strings.
    for (auto& c : kClassOrdinals)
      if (text::EqualNoCase(name, c.name)) {
        Put<WORD>(kOrdinalMark);
        Put<WORD>(c.ordinal);
        return;
      }
    PutString(name);
  }
  void AlignToDword() {
    while (m_bytes.size() % 4) m_bytes.push_back(0);
  }
  std::vector<BYTE> Take() { return std::move(m_bytes); }

 private:
  std::vector<BYTE> m_bytes;
};

class Reader {
 public:
  explicit Reader(const BYTE* start) : m_start(start), m_at(start) {}
  template <typename T>
  T Get() {
    T value;
    // Copying bytes works at any address, even where a field isn't aligned for its type.
    std::memcpy(&value, m_at, sizeof(T));
    m_at += sizeof(T);
    return value;
  }
  std::u16string GetString() {
    std::u16string s;
    for (WORD c = Get<WORD>(); c; c = Get<WORD>()) s.push_back(static_cast<char16_t>(c));
    return s;
  }
  // A string, an ordinal (0xFFFF and a number) or nothing (0).
  std::u16string GetNameText(bool* isOrdinal, WORD* ordinal) {
    WORD first;
    // Only looks at the word without moving on, because it may be the first character of a string.
    std::memcpy(&first, m_at, sizeof(first));
    *isOrdinal = false;
    if (first == kOrdinalMark) {
      m_at += 2;
      *isOrdinal = true;
      *ordinal = Get<WORD>();
      return {};
    }
    // A leading 0 also ends up here: GetString consumes it and returns an empty string.
    return GetString();
  }
  std::u16string GetClass() {
    bool isOrdinal;
    WORD ordinal = 0;
    auto name = GetNameText(&isOrdinal, &ordinal);
    if (!isOrdinal) return name;
    for (auto& c : kClassOrdinals)
      if (c.ordinal == ordinal) return c.name;
    // An ordinal outside the table keeps its number as text: 0x90 becomes "#144".
    return text::Format(u"#%u", static_cast<unsigned>(ordinal));
  }
  ResourceName GetResourceName() {
    bool isOrdinal;
    WORD ordinal = 0;
    auto name = GetNameText(&isOrdinal, &ordinal);
    if (isOrdinal) return ResourceName(ordinal);
    return name.empty() ? ResourceName() : ResourceName(name);
  }
  std::u16string GetTitle() {
    bool isOrdinal;
    WORD ordinal = 0;
    auto name = GetNameText(&isOrdinal, &ordinal);
    return isOrdinal ? text::Format(u"#%u", static_cast<unsigned>(ordinal)) : name;
  }
  void Skip(size_t count) { m_at += count; }
  void AlignToDword() {
    while ((m_at - m_start) % 4) ++m_at;
  }

 private:
  const BYTE* m_start;
  const BYTE* m_at;
};

}  // namespace

std::vector<BYTE> SerializeDialogTemplate(const DialogTemplate& dialog) {
  Writer w;
  // This 1 and the 0xFFFF after it are the pair by which the parser recognises the extended form.
  w.Put<WORD>(1);
  w.Put<WORD>(kOrdinalMark);
  w.Put<DWORD>(0);
  w.Put<DWORD>(dialog.exStyle);
  w.Put<DWORD>(dialog.style);
  w.Put<WORD>(static_cast<WORD>(dialog.controls.size()));
  w.Put<short>(dialog.x);
  w.Put<short>(dialog.y);
  w.Put<short>(dialog.cx);
  w.Put<short>(dialog.cy);
  w.PutName(dialog.menu);
  w.PutString(dialog.className);
  w.PutString(dialog.caption);
  // The parser tests the same style bit, so the font block must be present exactly when the bit is
  // set.
  if (dialog.style & DS_SETFONT) {
    w.Put<WORD>(dialog.pointSize);
    // The parser skips this word and the two bytes after it; only point size and face survive a
    // round trip.
    w.Put<WORD>(400);
    w.Put<BYTE>(0);
    w.Put<BYTE>(1);
    w.PutString(dialog.fontFace);
  }
  for (auto& c : dialog.controls) {
    // Controls start at multiples of four. With no menu, class or font and the caption "A", the
    // header takes 26 + 2 + 2 + 4 = 34 bytes, so the first control starts at 36.
    w.AlignToDword();
    w.Put<DWORD>(0);
    w.Put<DWORD>(c.exStyle);
    w.Put<DWORD>(c.style);
    w.Put<short>(c.x);
    w.Put<short>(c.y);
    w.Put<short>(c.cx);
    w.Put<short>(c.cy);
    w.Put<DWORD>(static_cast<DWORD>(c.id));
    w.PutClass(c.className);
    w.PutString(c.text);
    // The length of the extra data, of which none is written; the parser expects this word after
    // each control.
    w.Put<WORD>(0);
  }
  return w.Take();
}

bool ParseDialogTemplate(const void* data, DialogTemplate* out) {
  if (!data || !out) return false;
  Reader r(static_cast<const BYTE*>(data));
  DialogTemplate dialog;
  WORD version = r.Get<WORD>();
  WORD signature = r.Get<WORD>();
  bool extended = version == 1 && signature == kOrdinalMark;
  WORD count;
  if (extended) {
    r.Get<DWORD>();  // help id
    dialog.exStyle = r.Get<DWORD>();
    dialog.style = r.Get<DWORD>();
  } else {
    // In the older form the four bytes just read are already the style, so reading starts over.
    // Style and extended style also come in the opposite order there.
    Reader restart(static_cast<const BYTE*>(data));
    r = restart;
    dialog.style = r.Get<DWORD>();
    dialog.exStyle = r.Get<DWORD>();
  }
  count = r.Get<WORD>();
  dialog.x = r.Get<short>();
  dialog.y = r.Get<short>();
  dialog.cx = r.Get<short>();
  dialog.cy = r.Get<short>();
  dialog.menu = r.GetResourceName();
  dialog.className = r.GetClass();
  dialog.caption = r.GetString();
  if (dialog.style & DS_SETFONT) {
    dialog.pointSize = r.Get<WORD>();
    if (extended) {
      r.Get<WORD>();
      r.Get<BYTE>();
      r.Get<BYTE>();
    }
    dialog.fontFace = r.GetString();
  }
  for (WORD i = 0; i < count; ++i) {
    r.AlignToDword();
    DialogControl c;
    if (extended) {
      r.Get<DWORD>();
      c.exStyle = r.Get<DWORD>();
      c.style = r.Get<DWORD>();
    } else {
      c.style = r.Get<DWORD>();
      c.exStyle = r.Get<DWORD>();
    }
    c.x = r.Get<short>();
    c.y = r.Get<short>();
    c.cx = r.Get<short>();
    c.cy = r.Get<short>();
    // The older form has 16-bit ids; sign extension turns 0xFFFF into -1, the same value the
    // extended form gives for 0xFFFFFFFF.
    c.id = extended ? static_cast<int>(r.Get<DWORD>()) : static_cast<int>(static_cast<short>(r.Get<WORD>()));
    c.className = r.GetClass();
    c.text = r.GetTitle();
    WORD extra = r.Get<WORD>();
    // Creation data isn't kept, but it must be stepped over to reach the next control.
    r.Skip(extra);
    dialog.controls.push_back(std::move(c));
  }
  *out = std::move(dialog);
  return true;
}

}  // namespace platform::user
