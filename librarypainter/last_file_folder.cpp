// last_file_folder.cpp - the IDE's last-used file folder: read before a chooser, written back after it.
#include "librarypainter/last_file_folder.h"

#include <ide_services.h>
#include <win/files.h>
#include <win/text.h>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/path_policy.h"

namespace qxlib {
namespace {

// Brackets a file chooser: the constructor notes the process's current directory and moves to the
// folder kept in the application's value store, and the destructor stores the folder then current
// and moves back. Without an application or its store only the moving back remains. The
// application pointer is held without a reference, so the application must outlive the scope.
InterfacePtr<IQX_ValueStore> ValueStoreOf(IUnknown* application) {
  InterfacePtr<IQX_ValueStore> store;
  if (application) application->QueryInterface(IID_IQX_ValueStore, reinterpret_cast<void**>(store.Out()));
  return store;
}

std::u16string CurrentDirectory() { return qxlib::CurrentDirectoryPath(); }

}  // namespace

LastFileFolderScope::LastFileFolderScope(IdeContext* environment)
    : m_application(environment ? environment->application : nullptr), m_remembered(CurrentDirectory()) {
  InterfacePtr<IQX_ValueStore> store = ValueStoreOf(m_application);
  InterfacePtr<IStringObject> value;
  // The earlier directory is already noted by now, so the destructor can restore it after this
  // return too.
  if (!store || store->GetValue(kValueLastFileFolder, value.Out()) != S_OK || !value) return;
  m_folder = text::View(StringObjectPtr::Share(value.Get()).GetText());
  if (!m_folder.empty()) SetCurrentDirectoryW(qxlib::ActingPath(m_folder).c_str());
}

LastFileFolderScope::~LastFileFolderScope() {
  if (InterfacePtr<IQX_ValueStore> store = ValueStoreOf(m_application)) {
    // Must be read before the move back, which would otherwise store the earlier directory.
    std::u16string current = CurrentDirectory();
    if (!current.empty()) store->SetValue(kValueLastFileFolder, current.c_str());
  }
  if (!m_remembered.empty()) SetCurrentDirectoryW(qxlib::ActingPath(m_remembered).c_str());
}

}  // namespace qxlib
