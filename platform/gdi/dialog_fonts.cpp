// dialog_fonts.cpp - dialog fonts: handles made on first use and known to the GDI object table by face and size.
#include "gdi/dialog_fonts.h"

#include <map>
#include <mutex>
#include <utility>

#include "win/text.h"

namespace platform::gdi {
namespace {

struct DialogFontKey {
  std::u16string face;  // upper case: faces are found without regard to case
  WORD points;
  bool operator<(const DialogFontKey& o) const { return points != o.points ? points < o.points : face < o.face; }
};

struct DialogFonts {
  std::mutex mutex;
  std::map<DialogFontKey, uintptr_t> handles;
  std::map<uintptr_t, std::pair<std::u16string, WORD>> faces;  // handle -> face as first written, points
};

DialogFonts& SharedDialogFonts() {
  static auto* fonts = new DialogFonts;  // never destroyed: handles stay valid while the process exits
  return *fonts;
}

}  // namespace

HFONT DialogFont(std::u16string_view face, WORD points) {
  auto& fonts = SharedDialogFonts();
  std::lock_guard lock(fonts.mutex);
  DialogFontKey key{text::ToUpper(face), points};
  auto it = fonts.handles.find(key);
  if (it == fonts.handles.end()) {
    it = fonts.handles.emplace(key, 0x80010 + fonts.handles.size() * 4).first;
    fonts.faces[it->second] = {std::u16string(face), points};
  }
  return reinterpret_cast<HFONT>(it->second);
}

bool DescribeDialogFont(HFONT font, std::u16string* face, WORD* points) {
  auto& fonts = SharedDialogFonts();
  std::lock_guard lock(fonts.mutex);
  auto it = fonts.faces.find(reinterpret_cast<uintptr_t>(font));
  if (it == fonts.faces.end()) return false;
  if (face) *face = it->second.first;
  if (points) *points = it->second.second;
  return true;
}

}  // namespace platform::gdi
