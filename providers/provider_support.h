// provider_support.h - what the providers' creators and items share: the creation of a counted object
// answered through one interface, the IDE's services they ask for, and the outside creators they reach.
#pragma once

#include <ide_objects.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <new>
#include <string>

#include "framework/framework_texts.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/items/provider_services.h"
#include "framework/url/item_url.h"
#include "framework/utilities/service_query.h"

namespace qxlib {

// Allocates the object from the shared allocator, asks it for the interface and drops the creator's
// reference: the answer of the query, or E_OUTOFMEMORY with nothing written.
template <typename T, typename... Args>
HRESULT CreateAndQuery(REFIID riid, void** out, Args&&... args) {
  T* object = nullptr;
  try {
    object = new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    object = nullptr;
  }
  if (!object) return E_OUTOFMEMORY;
  HRESULT result = object->QueryInterface(riid, out);
  object->Release();
  return result;
}

// The flags word of the IDE context the container answers; 0 without a context.
inline DWORD ContextFlagsOf(IQX_ServiceContainer* services) {
  IdeContext* context = IdeContextOf(services);
  return context ? context->ContextFlags : 0;
}

inline constexpr DWORD kFlagsFullIde = 0x31;
inline constexpr DWORD kFlagsFullOrGridlet = 0x39;

// Whether the container offers a service at all; the object is released at once.
inline bool HasService(IQX_ServiceContainer* services, REFGUID id) {
  return static_cast<bool>(QueryServiceAs<IUnknown>(services, id));
}

// The text of a URL part as a string; empty when absent.
inline std::u16string UrlText(const ItemUrl& url, LPCWSTR name) {
  LPCWSTR value = url.GetText(name);
  return value ? std::u16string(value) : std::u16string();
}

}  // namespace qxlib

// The object browser's creators; weak, so that the module links without the object browser. Callers check
// the address and answer E_NOTIMPL when one is missing.
extern "C" __attribute__((weak)) HRESULT CBR_CreateCategoryItem(IQX_ServiceContainer* services, IStringObject* url,
                                                                IUB_ProviderItem** out);
extern "C" __attribute__((weak)) HRESULT CBR_CreateTextItem(IQX_ServiceContainer* services, IStringObject* url,
                                                            IUB_ProviderItem** out);
extern "C" __attribute__((weak)) HRESULT CBR_CreateCategoryExpansion(IQX_ServiceContainer* services,
                                                                     IStringObject* url, IUB_ProviderItem** out);
// The SCC client's edit checks; weak for the same reason. Without the client everything may be edited.
extern "C" __attribute__((weak)) LONG QX_IsWorkspaceEditable(IQX_ServiceContainer* services);
extern "C" __attribute__((weak)) LONG QX_IsTargetEditable(IQX_ServiceContainer* services, IStringObject* targetPath);

#include "framework/browser/painter_service.h"
#include "framework/holders/list_object_ptr.h"
#include "framework/menus/source_control_engine.h"

namespace qxlib {

// The Git/Subversion engine's state image of an item while the engine is active and the painter shows its
// single tree; -1 otherwise, also without an engine.
inline LONG EngineStateImage(IQX_ServiceContainer* services, IPL_PainterService* painter, IUB_ProviderItem* item) {
  SourceControlNS::IState* state = EngineState();
  return state && state->IsActive() && painter->GetMode() == kPainterSingleView ? state->GetItemStatus(services, item)
                                                                                : -1;
}

// Hands the collection's enumerator out (operation 13), then runs its operation 16; E_POINTER without a
// collection.
inline HRESULT HandOutEnumerator(ListObjectPtr& list, IEnumObjects** out) {
  if (!list) return E_POINTER;
  HRESULT result = list.Op13(out);
  list.Op16();
  return result;
}

}  // namespace qxlib
