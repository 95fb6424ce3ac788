// The painter's layout as the profile keeps it ("Layout\Default", "Library"), with the stored state of each
// tree and list view inside it, and the IDE's list of recent objects: the input's first line is the layout
// text (UTF-8), a second line the "MRUList" value and a third the description of its first object, which
// Most Recent Object then brings into view. Whatever they hold, the painter opens with at least one view,
// and the layout it then gives, stored and opened again, gives itself: each view's saved state loads back to
// the same state.
#include <automation.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>
#include <qxhost/layout.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "framework/holders/interface_ptr.h"
#include "fuzz_support.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "providers/file_items.h"
#include "providers/library_provider.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("painterlayout", what); }

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};
constexpr char16_t kKey[] = u"Layout\\Default";
constexpr char16_t kValue[] = u"Library";
constexpr char16_t kRecent[] = u"MRUList";

qxhost::IdeHost* g_host = nullptr;

struct Opened {
  size_t views = 0;
  std::u16string layout;
};

// The painter opened on the stored layout (and asked for the most recent object), its views counted and its
// layout read, then closed.
Opened OpenPainter(bool mostRecent) {
  HWND window = PL_Create(0, 0, 0, 0, g_host->Context());
  if (!window) Fail("the painter does not open");
  automation::PumpMessages();
  if (mostRecent) {
    SendMessageW(window, WM_COMMAND, qxlib::kCommandMostRecent, 0);
    automation::PumpMessages();
  }
  auto* painter = dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(window));
  if (!painter || !painter->LayoutManager()) Fail("the painter has no layout manager");
  Opened opened;
  opened.views = qxhost::DescribeViews(painter->LayoutManager()).size();
  InterfacePtr<IStringObject> layout;
  if (FAILED(painter->LayoutManager()->GetLayout(layout.Out())) || !layout) Fail("the painter gives no layout");
  LPCWSTR text = nullptr;
  layout->GetBuffer(&text);
  opened.layout = text ? text : u"";
  SendMessageW(window, WM_CLOSE, 0, 0);
  if (IsWindow(window)) DestroyWindow(window);
  automation::PumpMessages();
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  qxhost::HostOptions options;
  options.contextFlags = kContextWorkspace;
  g_host = qxhost::IdeHost::Create(options).release();
  if (!g_host) Fail("no host");
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  if (FAILED(g_host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()))))
    Fail("no configuration registry");
  registry->SetFunctionValue(kQxlProvider, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
  registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
  // A problem the painter shows (a library named by a recent object that is not there) is dismissed as a
  // person dismisses it.
  automation::SetUnexpectedModalHandler([](const automation::Modal&, std::u16string_view) {}, 1000);
  qxsys::TakeIdeEvents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
  // What profile lines can hold.
  if (bytes.find('\r') != std::string::npos || bytes.size() > 4000) return 0;
  std::u16string lines[3];
  for (size_t start = 0, index = 0; index < 3 && start <= bytes.size(); ++index) {
    size_t end = index == 2 ? bytes.size() : std::min(bytes.find('\n', start), bytes.size());
    lines[index] = text::FromUtf8(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
  }
  if (lines[2].find(u'\n') != std::u16string::npos) return 0;
  SysWriteSettingInt(g_host->Context(), kKey, kValue, lines[0].c_str());
  const bool mostRecent = !lines[1].empty();
  SysWriteProfileString(g_host->Context(), kRecent, kRecent, nullptr);
  const std::u16string recent = lines[1].substr(0, lines[1].find(u';'));
  if (mostRecent) {
    SysWriteProfileString(g_host->Context(), kRecent, kRecent, lines[1].c_str());
    if (!recent.empty()) SysWriteProfileString(g_host->Context(), kRecent, recent.c_str(), lines[2].c_str());
  }
  Opened first = OpenPainter(mostRecent);
  // The profile stays as small as it was: it is read whole for each value.
  if (!recent.empty()) SysWriteProfileString(g_host->Context(), kRecent, recent.c_str(), nullptr);
  if (first.views == 0) Fail("the painter opened without a view");
  SysWriteSettingInt(g_host->Context(), kKey, kValue, first.layout.c_str());
  Opened second = OpenPainter(false);
  if (second.views != first.views) Fail("the layout it gave opens another number of views");
  if (second.layout != first.layout) {
    std::fprintf(stderr, "gave:   %s\nopened: %s\n", text::ToUtf8(first.layout).c_str(), text::ToUtf8(second.layout).c_str());
    Fail("the layout it gave opens as another layout");
  }
  qxsys::TakeIdeEvents();
  return 0;
}
