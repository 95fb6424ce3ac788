// painter_command.cpp - `orvanta painter`: the library painter opened on a workspace and printed.
#include "painter_command.h"

#include <automation.h>
#include <qxhost/host.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstdio>

namespace {

using CreatePainter = HWND (*)(LONG, LONG, LONG, LONG, IdeContext*);

std::u16string StoredLayout(IdeContext* context) {
  std::u16string stored(8192, u'\0');
  int length = SysReadSettingString(context, u"Layout\\Default", u"Library", u"", stored.data(), 8192);
  stored.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return stored;
}

}  // namespace

int RunPainterCommand(const std::u16string& workspace, const std::vector<unsigned>& commands) {
  auto host = qxhost::IdeHost::Create();
  if (!host) {
    std::fputs("orvanta: the IDE host cannot be created\n", stderr);
    return 1;
  }
  std::u16string problem = host->OpenWorkspace(workspace);
  if (!problem.empty()) {
    std::fprintf(stderr, "orvanta: %s\n", text::ToUtf8(problem).c_str());
    return 1;
  }
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  auto create = module ? reinterpret_cast<CreatePainter>(reinterpret_cast<void (*)()>(GetProcAddress(module, "PL_Create")))
                       : nullptr;
  if (!create) {
    std::fputs("orvanta: the library painter module QXLIB190.so cannot be loaded\n", stderr);
    return 1;
  }
  ShowWindow(host->Frame(), SW_SHOW);
  HWND painter = create(0, 0, 0, 0, host->Context());
  if (!painter) {
    std::fputs("orvanta: the library painter cannot be opened\n", stderr);
    return 1;
  }
  automation::PumpMessages();
  for (unsigned command : commands) {
    SendMessageW(painter, WM_COMMAND, command, 0);
    automation::PumpMessages();
  }
  // Closing keeps the layout, as the IDE's close does; what is printed is what comes back next time.
  SendMessageW(painter, WM_CLOSE, 0, 0);
  std::printf("Layout: %s\n%s", text::ToUtf8(StoredLayout(host->Context())).c_str(),
              automation::RenderUtf8(painter).c_str());
  DestroyWindow(painter);
  automation::PumpMessages();
  host.reset();
  // The module stays loaded: what it registered lives as long as the process.
  return 0;
}
