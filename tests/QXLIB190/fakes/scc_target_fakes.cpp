// scc_target_fakes.cpp - the SCC client's target-file services as Refresh Target calls them: the target file
// read with the host's reader, its library list split and lower-cased, and missing libraries created.
#include <ide_objects.h>
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/source_control_client.h"

namespace {

// Stands in for three services of the client and does their work on the disk instead of giving
// canned answers. SMS_ReadTargetFile turns a target file into one semicolon-separated library
// text, SMS_ParseEntryList splits such a text into a collection the caller supplies, and
// SMS_CreateRefreshedEntry walks an enumeration of library names and creates the files that do not
// exist. The three share no state, so the caller carries text and collection from one to the next.
constexpr LONG kTargetFakeCannotOpen = -27;
constexpr size_t kTargetFakeTextChars = 260;

std::u16string TargetFakeFolder(const std::u16string& targetPath) {
  size_t slash = targetPath.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : targetPath.substr(0, slash + 1);
}

}  // namespace

extern "C" LONG SMS_ReadTargetFile(LPCWSTR targetPath, IStringObject** libraryList, LPWSTR applicationLibrary,
                                   LPWSTR applicationName, ShrList* projects) {
  // Cleared before the first failure exit, so the caller never gets an old pointer along with the
  // error code.
  if (libraryList) *libraryList = nullptr;
  qxhost::TargetDefinition target;
  if (!targetPath || !qxhost::ReadTargetFile(targetPath, target).empty()) return kTargetFakeCannotOpen;
  std::u16string list;
  for (const auto& library : target.libraries) list += (list.empty() ? u"" : u";") + library;
  if (libraryList) ShrStringCreate(list.c_str(), libraryList);
  // Both text buffers must have room for 260 characters, because that limit is passed whatever
  // their real size; longer names are cut to 259.
  if (applicationLibrary) lstrcpynW(applicationLibrary, target.applicationLibrary.c_str(), kTargetFakeTextChars);
  if (applicationName) lstrcpynW(applicationName, target.applicationName.c_str(), kTargetFakeTextChars);
  (void)projects;  // the host's target files carry no project block
  return 0;
}

extern "C" LONG SMS_ParseEntryList(LPCWSTR, LPCWSTR libraryList, IUnknown* collection, LPWSTR) {
  InterfacePtr<ICollectionObject> libraries;
  if (!collection ||
      FAILED(collection->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(libraries.Out()))))
    return -1;
  std::u16string list = libraryList ? libraryList : u"";
  size_t start = 0;
  // Empty pieces are dropped: "A;;B" appends a and b. The last piece sets start to size + 1, which
  // ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string name = text::ToLower(list.substr(start, end - start));
    if (!name.empty()) libraries->Append(StringObjectPtr(name.c_str()).Get());
    start = end + 1;
  }
  return 0;
}

extern "C" LONG SMS_CreateRefreshedEntry(LPCWSTR targetPath, IEnumObjects* libraries, IUnknown*, ShrPool* pool) {
  if (!targetPath || !libraries) return -1;
  const std::u16string folder = TargetFakeFolder(targetPath);
  libraries->Reset();
  IUnknown* next = nullptr;
  while (libraries->Next(1, &next, nullptr) == S_OK && next) {
    // Adopt takes over the reference that Next handed out, so the continue below leaks nothing.
    StringObjectPtr name = StringObjectPtr::Adopt(static_cast<IStringObject*>(next));
    std::u16string path(text::View(name.GetText()));
    if (path.find(u':') == std::u16string::npos) path = folder + path;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    const bool created = ShrLibraryCreate(pool, path.c_str(), u"Created from Source Control Refresh Operation") == 0;
    const std::u16string line = (created ? u"Successfully created library: " : u"Unable to create library: ") + path;
    PL_UtilWriteSmsLog(line.c_str(), 1, 3);
  }
  return 0;
}
