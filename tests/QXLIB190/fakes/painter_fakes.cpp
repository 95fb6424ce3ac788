// painter_fakes.cpp - the recording painter of the provider tests.
#include "fakes/painter_fakes.h"

#include "fakes/counted.h"
#include "framework/browser/painter_service.h"

namespace fakes {
namespace {

constexpr char16_t kPainterWindowClass[] = u"QxTestPainterWindow";

// Both vectors grow together, so the same index gives the wParam and lParam of one command. The
// command ends here with 0; other messages get the platform's default handling.
LRESULT CALLBACK PainterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    Painter().commands.push_back(wParam);
    Painter().lParams.push_back(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class PainterService final : public Counted<IPL_PainterService> {
 public:
  explicit PainterService(HWND window) : m_window(window) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    // IUnknown is the one identifier answered; for others the caller gets a null pointer along
    // with the error.
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IPL_PainterService*>(this);
    AddRef();
    return S_OK;
  }
  HWND GetPainterWindow() override { return m_window; }
  // Mode and context are read at each call, so a test may change them after the painter is
  // registered.
  LONG GetMode() override { return Painter().mode; }
  HFONT GetFont() override { return nullptr; }
  void* GetContext() override { return Painter().context; }
  void ShowMostRecentInSingleViewMode() override {}

 private:
  HWND m_window;
};

}  // namespace

PainterFakes& Painter() {
  static PainterFakes fakes;
  return fakes;
}

void ResetPainterFakes() { Painter() = PainterFakes(); }

PainterRegistration::PainterRegistration(IQX_ServiceContainer* services) : m_services(services) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = PainterWindowProc;
  windowClass.lpszClassName = kPainterWindowClass;
  // The class stays registered after the first painter, so a later call fails harmlessly and the
  // window is still created from the existing class.
  RegisterClassW(&windowClass);
  m_window = CreateWindowExW(0, kPainterWindowClass, u"painter", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  auto* painter = new PainterService(m_window);
  services->RegisterService(qxlib::kPainterService, painter);
  // Gives up the creation reference; from here on the container's reference has to keep the
  // painter alive.
  painter->Release();
}

PainterRegistration::~PainterRegistration() {
  // Revoked before its window goes, so that the container does not hand out a painter with a dead
  // window handle.
  m_services->RevokeService(qxlib::kPainterService);
  if (m_window) DestroyWindow(m_window);
}

// Posted commands wait in the queue until this runs, so call it before looking at the recorded
// commands. The window filter leaves messages for other windows in place, and the loop ends when
// none is waiting.
void PainterRegistration::Pump() {
  MSG message;
  while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace fakes
