// source_options_maps.cpp - the lines of the SCC command dialog that come from a map file: the objects and
// files source control holds for a library or target, so that those only the archive has can be fetched.
#include <win/text.h>

#include <string>

#include "framework/utilities/source_control_map.h"
#include "scc/source_options_dialog.h"
#include "scc/source_options_support.h"

using namespace qxlib;

namespace {

std::u16string TextOfObject(IStringObject* text) {
  LPCWSTR characters = nullptr;
  if (!text || FAILED(text->GetBuffer(&characters)) || !characters) return {};
  return characters;
}

}  // namespace

namespace qxlib::scc {

InterfacePtr<IPropertySetObject> ReadMapEntries(IQX_SourceControl* client, IUnknown* owner,
                                                const std::u16string& mapPath, LONG flags) {
  InterfacePtr<IQX_SourceControlMap> map;
  StringObjectPtr path(mapPath.c_str());
  if (!client || !path.Get() || FAILED(client->GetTargetMap(owner, path.Get(), flags, map.Out())) || !map) return {};
  const HRESULT opened = map->Open(nullptr, 0);
  if (FAILED(opened)) return {};
  InterfacePtr<ICollectionObject> list;
  InterfacePtr<IPropertySetObject> entries;
  InterfacePtr<IEnumObjects> each;
  if (SUCCEEDED(map->ListEntries(list.Out())) && list && SUCCEEDED(ShrPropertySetCreate(entries.Out())) && entries &&
      SUCCEEDED(list->Enumerate(each.Out())) && each) {
    for (;;) {
      InterfacePtr<IUnknown> element;
      if (each->Next(1, element.Out(), nullptr) != S_OK || !element) break;
      InterfacePtr<IQX_SourceControlMapEntry> entry;
      StringObjectPtr key;
      if (SUCCEEDED(element->QueryInterface(IID_IQX_SourceControlMapEntry, reinterpret_cast<void**>(entry.Out()))) &&
          entry && SUCCEEDED(entry->GetKey(key.Out())) && key.GetText())
        entries->Set(key.GetText(), entry.Get());
    }
  }
  // A map some other work holds open (S_FALSE) stays as that work left it: closing it would undo its check-out.
  if (opened == S_OK) map->Close(0);
  return entries;
}

}  // namespace qxlib::scc

void CQX_SourceOptionsDlg::AddMapEntries(IPropertySetObject* entries) {
  InterfacePtr<IEnumObjects> keys;
  if (!entries || FAILED(entries->EnumKeys(keys.Out())) || !keys) return;
  for (;;) {
    InterfacePtr<IUnknown> keyObject;
    if (keys->Next(1, keyObject.Out(), nullptr) != S_OK || !keyObject) return;
    InterfacePtr<IStringObject> key;
    InterfacePtr<IUnknown> value;
    if (FAILED(keyObject->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(key.Out()))) || !key) continue;
    const std::u16string name = TextOfObject(key.Get());
    if (name.empty() || FAILED(entries->Get(name.c_str(), value.Out())) || !value) continue;
    InterfacePtr<IPropertySetObject> properties;
    if (FAILED(ShrPropertySetCreate(properties.Out())) || !properties ||
        !scc::ReplaceUrlPart(properties.Get(), u"service", u"file"))
      continue;
    InterfacePtr<IQX_SourceControlMapQXEntry> object;
    if (SUCCEEDED(value->QueryInterface(IID_IQX_SourceControlMapQXEntry, reinterpret_cast<void**>(object.Out()))) &&
        object) {
      // The key holds the export file's folder below the local root; the object is named by its file alone.
      StringObjectPtr library, objectName;
      if (FAILED(object->GetLibraryPath(library.Out())) || !library.GetText() ||
          FAILED(object->GetObjectName(objectName.Out())) || !objectName.GetText())
        continue;
      if (!scc::ReplaceUrlPart(properties.Get(), u"path", library.GetText()) ||
          !scc::ReplaceUrlPart(properties.Get(), u"object", objectName.GetText()))
        continue;
      AddItemFromMapEntry(properties.Get(), objectName.GetText(), 1);
      continue;
    }
    InterfacePtr<IQX_SourceControlMapEntry> entry;
    StringObjectPtr fullPath;
    if (FAILED(value->QueryInterface(IID_IQX_SourceControlMapEntry, reinterpret_cast<void**>(entry.Out()))) || !entry ||
        FAILED(entry->GetFullPath(fullPath.Out())) || !fullPath.GetText() ||
        !scc::ReplaceUrlPart(properties.Get(), u"path", fullPath.GetText()))
      continue;
    AddItemFromMapEntry(properties.Get(), name.c_str(), 0);
  }
}

void CQX_SourceOptionsDlg::AddItemFromMapEntry(IPropertySetObject* properties, LPCWSTR name, LONG isLibraryEntry) {
  const std::u16string path = scc::UrlPartText(properties, u"path");
  if (path.empty() || !name) return;
  if (!isLibraryEntry) {
    StringObjectPtr url = scc::FormatUrl(properties);
    if (url.Get()) AddFileByUrl(path.c_str(), url.Get());
    return;
  }
  // The map names the object by its export file, where each ":" of a namespaced name is written "~".
  const std::u16string fileName = ExportNameOfFile(text::View(name));
  const size_t dot = fileName.find_last_of(u'.');
  if (dot == std::u16string::npos) return;
  const std::u16string objectName = fileName.substr(0, dot);
  const std::u16string exportSuffix = fileName.substr(dot + 1);
  LPCWSTR entrySuffix = MapExportSuffix(exportSuffix.c_str());
  CreateQXLObject(objectName.c_str(), path.c_str(), entrySuffix ? entrySuffix : u"", exportSuffix.c_str(), properties);
}
