// actions.cpp - the action base, the library-painter action and its creators.
#include "providers/actions.h"

#include <string_view>

#include "framework/browser/painter_service.h"
#include "framework/framework_texts.h"
#include "framework/module_instance.h"
#include "providers/provider_support.h"

namespace {

// Supplies menu actions as reference-counted objects that answer named properties and run a
// command. The base loads the label from a text id and keeps the enabled and separator flags; the
// painter action adds a command number. Executing it only posts that number to the painter window,
// so the command's work happens later, when that window handles the message. The creators at the
// end build an action and hand out the interface asked for.
constexpr int kActionLabelCapacity = 121;

// A missing name or a failed read gives an empty view, which matches no property, so callers fall
// through to their failure answer. The view does not own its characters and must not outlive the
// name object.
std::u16string_view ActionPropertyName(IStringObject* name) {
  LPCWSTR text = nullptr;
  if (!name || FAILED(name->GetBuffer(&text))) return {};
  return text::View(text);
}


}  // namespace

CUB_Action::CUB_Action(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId)
    : m_services(services),
      m_itemUrl(StringObjectPtr::Share(itemUrl)),
      m_label(qxlib::LoadText(labelId, kActionLabelCapacity)) {}

HRESULT CUB_Action::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown is answered from the IQX_Action base every time, because COM compares IUnknown
  // pointers to tell whether two interfaces belong to one object.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_Action))
    *out = static_cast<IQX_Action*>(this);
  else if (IsEqualIID(riid, IID_IQX_PropertySet))
    *out = static_cast<IQX_PropertySet*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CUB_Action::CanExecute(LONG*) {
  MessageBoxW(nullptr, u"Not yet implemented", u"CUB_Action::CanExecute", MB_ICONINFORMATION);
  return E_NOTIMPL;
}

HRESULT CUB_Action::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  std::u16string_view wanted = ActionPropertyName(name);
  if (wanted == u"Label") {
    if (!m_label) return E_FAIL;
    // The caller gets a reference of its own to release; the action keeps its own.
    m_label.Get()->AddRef();
    *value = m_label.Get();
    return S_OK;
  }
  if (wanted == u"ImageIndex" || wanted == u"ExpandedImageIndex" || wanted == u"SelectedImageIndex" ||
      wanted == u"StateImageIndex") {
    // The virtual call lets a derived class supply the image number: an override answering 7 makes
    // this return the text "7". The base's own GetLongProperty knows none of these names, so
    // without an override the result is E_FAIL.
    LONG number = 0;
    if (FAILED(static_cast<IQX_PropertySet*>(this)->GetLongProperty(name, &number))) return E_FAIL;
    return ShrStringCreate(text::Format(u"%d", number).c_str(), value);
  }
  return E_FAIL;
}

HRESULT CUB_Action::GetLongProperty(IStringObject* name, LONG* value) {
  if (!value) return E_POINTER;
  std::u16string_view wanted = ActionPropertyName(name);
  if (wanted == u"IsEnabled") {
    *value = m_isEnabled;
    return S_OK;
  }
  if (wanted == u"InsertSeparatorAfter") {
    *value = m_insertSeparatorAfter;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CUB_Action::SetLongProperty(IStringObject* name, LONG value) {
  std::u16string_view wanted = ActionPropertyName(name);
  if (wanted == u"IsEnabled") {
    m_isEnabled = value;
    return S_OK;
  }
  if (wanted == u"InsertSeparatorAfter") {
    m_insertSeparatorAfter = value;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CUB_Action::SetProperty(IStringObject*, IStringObject*) { return E_NOTIMPL; }
HRESULT CUB_Action::Reserved5(void*) { return E_NOTIMPL; }
HRESULT CUB_Action::Reserved6(void*) { return E_NOTIMPL; }
HRESULT CUB_Action::Reserved9(void*, void*) { return E_NOTIMPL; }
HRESULT CUB_Action::Reserved10(void*, void*) { return E_NOTIMPL; }

CLP_LibraryPainterAction::CLP_LibraryPainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl,
                                                   UINT labelId, LONG commandId)
    : CUB_Action(services, itemUrl, labelId), m_commandId(commandId) {}

CLP_LibraryPainterAction::CLP_LibraryPainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl,
                                                   IStringObject* label, LONG commandId)
    : CUB_Action(services, itemUrl, 0), m_commandId(commandId) {
  // A null label makes GetProperty answer E_FAIL for "Label".
  m_label = StringObjectPtr::Share(label);
}

HRESULT CLP_LibraryPainterAction::Execute() {
  InterfacePtr<IPL_PainterService> painter =
      qxlib::QueryServiceAs<IPL_PainterService>(m_services.Get(), qxlib::kPainterService);
  if (!painter) return E_FAIL;
  HWND window = painter->GetPainterWindow();
  // The window is tested first because PostMessageW with a null window posts to the calling
  // thread's own queue. S_OK means the message was queued, not that the command ran.
  BOOL posted = window && PostMessageW(window, WM_COMMAND, MAKEWPARAM(LOWORD(m_commandId), 0), 0);
  return posted ? S_OK : E_FAIL;
}

// A null value pointer skips this branch and gets E_POINTER from the base.
HRESULT CLP_LibraryPainterAction::GetLongProperty(IStringObject* name, LONG* value) {
  if (value && ActionPropertyName(name) == u"MenuCommandID") {
    *value = m_commandId;
    return S_OK;
  }
  return CUB_Action::GetLongProperty(name, value);
}

HRESULT LP_CreatePainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId, LONG commandId,
                               REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CLP_LibraryPainterAction>(riid, out, services, itemUrl, labelId, commandId);
}

HRESULT LP_CreateLibraryPainterActionFromLabel(IQX_ServiceContainer* services, IStringObject* itemUrl,
                                               IStringObject* label, LONG commandId, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CLP_LibraryPainterAction>(riid, out, services, itemUrl, label, commandId);
}
