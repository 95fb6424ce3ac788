// toolbar_pictures.cpp - the stock toolbar pictures, registered as bitmaps of the module.
#include "resources/toolbar_pictures.h"

namespace qxvm {
namespace {

// Holds the fixed list of picture names and registers a bitmap of one common size for each of
// them. The name list and the registration read the same array, so a name added here appears in
// both.
constexpr std::u16string_view kToolbarPictures[] = {
    u"Close", u"Copy",    u"Cut",      u"Delete", u"Exit",    u"Filter", u"Find", u"First",
    u"Help",  u"Insert",  u"Last",     u"New",    u"Next",    u"Open",   u"Paste", u"Preview",
    u"Previous", u"Print", u"Redo",    u"Replace", u"Run",    u"Save",   u"Sort", u"Undo"};

}  // namespace

std::span<const std::u16string_view> ToolbarPictureNames() { return kToolbarPictures; }

HINSTANCE ToolbarPictureModule() {
  // The static initializer runs once, even when several threads make the first call together, so
  // no picture is registered twice.
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&ToolbarPictureModule));
    if (module)
      for (std::u16string_view name : kToolbarPictures)
        platform::RegisterBitmap(module, name, {kToolbarPictureWidth, kToolbarPictureHeight});
    return module;
  }();
  return instance;
}

}  // namespace qxvm
