// member_properties.cpp - Properties of a class-browser member: the prototype the item carries and the
// signature its class gives, in the read-only signature sheet.
#include <qxvm190.h>
#include <win/text.h>

#include <string>

#include "framework/url/item_url.h"
#include "librarypainter/signature_properties.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Shows the signature sheet for the first selected item of the browser. The item's URL supplies
// the prototype and the keys of the class; the class handle is built from the URL's own id and
// handle, or else looked up by path, object and type. That handle and the URL's vtable id then
// fetch the signature. A class that cannot be found ends the command before the sheet opens.
constexpr WORD kMemberNoClass = 0xFFFF;
constexpr WORD kMemberInvalidClass = 0xC000;

// The object kind code of a "type" text; 0 for a type the lookup does not know.
LONG MemberObjectKind(const std::u16string& type) {
  static constexpr struct {
    const char16_t* type;
    LONG kind;
  } kKinds[] = {{u"window", 0x408A}, {u"user object", 0x4085}, {u"menu", 0x40B4},  {u"application", 0x4086},
                {u"function", 0x407D}, {u"structure", 0x407E}, {u"proxy", 0x40DA}, {u"gridlet", 0x408F}};
  for (const auto& known : kKinds)
    if (text::EqualNoCase(type, known.type)) return known.kind;
  // No kind in the table is 0, so the caller can test the result for "not found".
  return 0;
}

}  // namespace

void CPL_View::OnShowClassSignature() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  GetFirstSelectedItem(item.Out());
  IdeContext* record = nullptr;
  {
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
    if (!workspace) return;
    record = CollectSelectedEntries(item.Get(), workspace.Get(), nullptr, nullptr, nullptr);
  }
  std::u16string url;
  qxlib::ItemUrl parsed;
  // Without an item or a URL, parsed stays invalid; part then returns false and leaves its string
  // empty.
  if (item && qxlib::ReadItemText(item.Get(), u"URL", url)) parsed = qxlib::ItemUrl::Parse(url.c_str());
  auto part = [&parsed](LPCWSTR name, std::u16string& out) {
    LPCWSTR value = parsed.IsValid() ? parsed.GetText(name) : nullptr;
    if (value) out = value;
    return value != nullptr;
  };
  std::u16string path, object, type, prototype, vtableId, classId, classHandle;
  part(u"path", path);
  part(u"object", object);
  part(u"type", type);
  const bool hasPrototype = part(u"text", prototype);
  part(u"vtableid", vtableId);
  const bool hasClassId = part(u"classid", classId);
  const bool hasClassHandle = part(u"classhnd", classHandle);

  std::u16string signature;
  // Without an item the lookup is skipped and the sheet still opens, with neither text.
  if (item) {
    void* session = record ? record->vm : nullptr;
    DWORD handle = 0;
    // Both URL parts are needed to build the handle, so one alone falls back to the lookup by
    // name.
    if (!hasClassId || !hasClassHandle) {
      // A type the lookup does not know has no class to find.
      LONG kind = MemberObjectKind(type);
      if (!kind) return;
      WORD id = VmFindClassByName(session, path.c_str(), object.c_str(), kind);
      if (id == kMemberNoClass) return;
      handle = VmGetClassHandle(session, id, object.c_str());
      if (HIWORD(handle) == kMemberInvalidClass) return;
    } else {
      WORD id = static_cast<WORD>(qxlib::DecimalValue(classId));
      if (id == kMemberInvalidClass) return;
      std::u16string local = classHandle.substr(0, 249);
      // Only the text before the last comma counts: "5,1" gives "5".
      size_t comma = local.rfind(u',');
      local = comma == std::u16string::npos ? local : local.substr(0, comma);
      // The class id is the high word, as the HIWORD test above expects: id 2 and local 5 give
      // 0x00020005.
      handle = MAKELONG(static_cast<WORD>(qxlib::DecimalValue(local)), id);
    }
    LPCWSTR text = VmGetFunctionSignature(session, handle, static_cast<WORD>(qxlib::DecimalValue(vtableId)));
    if (text) signature = text;
  }
  // An empty prototype present in the URL is passed as an empty string, a missing one as null.
  qxlib::ShowSignatureProperties(PainterContextRecord(), PainterOwner(), hasPrototype ? prototype.c_str() : nullptr,
                                 signature.empty() ? nullptr : signature.c_str());
  ActivateTargetOfItem(nullptr);
}
