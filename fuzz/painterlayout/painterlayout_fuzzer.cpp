// The painter's layout as the profile keeps it ("Layout\Default", "Library"), with the stored state of each
// tree and list view inside it: the input is that text (UTF-8). Whatever it holds, the painter opens with at
// least one view, and the layout it then gives, stored and opened again, gives itself: each view's saved
// state loads back to the same state.
#include <automation.h>
#include <qxhost/config_registry.h>
#include <qxhost/host.h>
#include <qxhost/layout.h>
#include <qxhost/services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <memory>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "fuzz_support.h"
#include "librarypainter/painter.h"
#include "providers/file_items.h"
#include "providers/library_provider.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("painterlayout", what); }

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};
constexpr char16_t kKey[] = u"Layout\\Default";
constexpr char16_t kValue[] = u"Library";

qxhost::IdeHost* g_host = nullptr;

struct Opened {
  size_t views = 0;
  std::u16string layout;
};

// The painter opened on the stored layout, its views counted and its layout read, then closed.
Opened OpenPainter() {
  HWND window = PL_Create(0, 0, 0, 0, g_host->Context());
  if (!window) Fail("the painter does not open");
  automation::PumpMessages();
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
  qxsys::TakeIdeEvents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
  // What a profile line can hold.
  if (bytes.find_first_of("\r\n") != std::string::npos || bytes.size() > 4000) return 0;
  const std::u16string stored = text::FromUtf8(bytes);
  SysWriteSettingInt(g_host->Context(), kKey, kValue, stored.c_str());
  Opened first = OpenPainter();
  if (first.views == 0) Fail("the painter opened without a view");
  SysWriteSettingInt(g_host->Context(), kKey, kValue, first.layout.c_str());
  Opened second = OpenPainter();
  if (second.views != first.views) Fail("the layout it gave opens another number of views");
  if (second.layout != first.layout) Fail("the layout it gave opens as another layout");
  qxsys::TakeIdeEvents();
  return 0;
}
