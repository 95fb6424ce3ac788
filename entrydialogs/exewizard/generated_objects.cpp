// generated_objects.cpp - the generated menu, frame window and application go into the application library
// as sources, are imported and compiled there, and their compiled entries then go into the executable; the
// project entry and the executable's initialisation file are written beside them.
#include <qxcmp190.h>
#include <qxdev190.h>
#include <qxshr190.h>

#include "entrydialogs/exewizard/exe_wizard.h"

namespace qxlib::exe {
namespace {

// Context flag that hides the generated menu's Open Form entry: the Gridlet project mode, which has no forms.
constexpr DWORD kHideOpenFormFlag = kContextGridletProject;
constexpr UINT kProjectEntry = 30029;
// The longest profile name in characters; buffers for one need 256, with the terminator.
constexpr size_t kProfileLimit = 255;
// Counted in characters, not bytes, as the profile section functions expect.
constexpr DWORD kSectionCapacity = 8000;

// Starts from a zeroed buffer, so the result is an empty string if DevGetObjectLibrary writes
// nothing; PL_WriteDefaultApplication tests for that.
std::u16string ApplicationLibrary(IdeContext* ide) {
  WCHAR path[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(ide, path);
  return path;
}

// Writes the text as the source entry of the application library: 0, -3 for a short write, else the
// library's own code.
int WriteSourceEntry(ShrPool* pool, const std::u16string& library, const std::u16string& entry, std::u16string_view value) {
  // A library that cannot be opened gives -1. Once it is open, every path below runs on to
  // ShrLibraryClose, so the handle is released whether or not the entry could be written.
  HLIBRARY handle = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!handle) return -1;
  int result = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_WRITE, nullptr);
  if (result == 0) {
    // The entry's size is in bytes and no terminator is stored: a text of 100 characters makes 200
    // bytes, and any other count from ShrEntryWrite is a short write.
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(char16_t));
    int written = ShrEntryWrite(handle, value.data(), bytes);
    result = written == static_cast<int>(bytes) ? 0 : -3;
    int closed = ShrEntryClose(handle);
    // An error on closing counts only when the write itself succeeded, so the first failure is the
    // one reported.
    if (result == 0 && closed != 0) result = closed;
  }
  ShrLibraryClose(handle);
  return result;
}

// One generated object: written, imported and compiled. False when it failed; the next is not made then.
bool GenerateObject(ExeWizardState* state, HWND owner, const std::u16string& library, UINT sourceId, UINT compiledId,
                    std::u16string_view value) {
  // The order matters: the import works from the library, so the source has to be stored there
  // first. If storing fails, nothing is imported or compiled.
  if (WriteSourceEntry(state->pool, library, LoadModuleString(sourceId), value) != 0) return false;
  LONG imported = VmImportEntry(state->ide->vm, library.c_str(), LoadModuleString(compiledId).c_str(), 1);
  // A failed import opens the object for editing before the compile step, which runs in either
  // case; the return value then follows the import.
  if (!imported) SysObjectBeginEdit(state->ide, owner);
  CmpCompileEntry(static_cast<CmpCompiler*>(state->ide->compiler));
  return imported != 0;
}

// Gives the executable's full path with the extension ini, or an empty string when the path record
// cannot be made or changed. The path is copied out before the record that holds it is freed.
std::u16string IniPathOf(ShrPool* pool, LPCWSTR executable) {
  std::u16string path;
  if (ShrPathRecord* record = ShrPathRecordCreate(pool, 0, executable)) {
    if (ShrPathSetExtension(record, u"ini") == 0) path = record->fullPath;
    ShrPathRecordFree(record);
  }
  return path;
}

// Works like IniPathOf but takes the record's fileName instead of its fullPath; empty on failure.
std::u16string FileNameWithExtension(ShrPool* pool, LPCWSTR fileName, LPCWSTR extension) {
  std::u16string name;
  if (ShrPathRecord* record = ShrPathRecordCreate(pool, 0, fileName)) {
    if (ShrPathSetExtension(record, extension) == 0) name = record->fileName;
    ShrPathRecordFree(record);
  }
  return name;
}

void ExportProfile(IQX_DBProfiles* profiles, const std::u16string& name, const std::u16string& ini) {
  profiles->Export(name.c_str(), ini.c_str(), 1, 0);
}

}  // namespace

// Matches the start of the source exactly, with no blanks allowed:
// "PIPELINE(source_connect=sales,destination_connect=stock," gives "sales" and "stock". Both names
// must end in a comma, so a source that closes right after the second one is refused. As from is
// filled before the destination is checked, callers may use the results only when true is
// returned.
bool PipelineProfiles(std::u16string_view source, std::u16string* from, std::u16string* to) {
  constexpr std::u16string_view kSource = u"PIPELINE(source_connect=";
  constexpr std::u16string_view kDestination = u"destination_connect=";
  if (source.substr(0, kSource.size()) != kSource) return false;
  std::u16string_view rest = source.substr(kSource.size());
  size_t comma = rest.find(u',');
  if (comma == std::u16string_view::npos) return false;
  *from = std::u16string(rest.substr(0, std::min(comma, kProfileLimit)));
  rest = rest.substr(comma + 1);
  if (rest.substr(0, kDestination.size()) != kDestination) return false;
  rest = rest.substr(kDestination.size());
  comma = rest.find(u',');
  if (comma == std::u16string_view::npos) return false;
  *to = std::u16string(rest.substr(0, std::min(comma, kProfileLimit)));
  return true;
}


// Makes menu, window and application in that order and stops at the first that fails, returning 0
// before the executable is touched. The first page must still exist, because the window title is
// read from its control.
QX_EXE_API LONG PL_GenerateExeObjects(ExeWizardState* state, HWND owner, LPCWSTR executable, LPCWSTR fileName) {
  if (!state || !state->ide || !executable || !fileName) return 0;
  IdeContext* ide = state->ide;
  std::vector<GeneratedItem> items = EligibleItems(state->list);
  std::u16string library = ApplicationLibrary(ide);
  bool hideOpenForm = (ide->ContextFlags & kHideOpenFormFlag) != 0;
  if (!GenerateObject(state, owner, library, 30032, 30035, MenuText(items, hideOpenForm))) return 0;
  if (!GenerateObject(state, owner, library, 30034, 30037, WindowText(items, ControlText(state->launcherPage, kIdTitle))))
    return 0;
  std::u16string iniName = FileNameWithExtension(state->pool, fileName, u"ini");
  if (iniName.size() > 383) iniName.resize(383);
  std::u16string application =
      ApplicationText(text::View(fileName), iniName, ide->applicationSettings, ide->pdfSettings);
  if (!GenerateObject(state, owner, library, 30033, 30036, application)) return 0;

  LONG result = 1;
  std::u16string applicationEntry = LoadModuleString(30036);
  // The compiled application is copied, not moved, so the library keeps its own; the menu and
  // window entries below are moved out of it.
  if (ShrEntryCopy(state->pool, applicationEntry.c_str(), applicationEntry.c_str(), library.c_str(), executable) != 0)
    result = 0;
  // Each compiled entry is followed by its source: menu 30035 and 30032, window 30037 and 30034. A
  // failed move does not end the loop, so the remaining entries still leave the library.
  for (UINT id : {30035u, 30032u, 30037u, 30034u}) {
    std::u16string entry = LoadModuleString(id);
    int moved = ShrEntryMove(state->pool, entry.c_str(), entry.c_str(), library.c_str(), executable);
    // Only the compiled entries matter to the executable.
    if (moved != 0 && (id == 30035 || id == 30037)) result = 0;
  }
  // The initialisation file is written only for a complete executable; its own outcome does not
  // change the result.
  if (result) PL_WriteExeIniFile(state, executable);
  return result;
}

// Collects the values for FormatExeProject from three places: the arguments, the controls of the
// first page and the checked items. The page and the list must therefore still exist when this is
// called.
QX_EXE_API void PL_WriteExeProject(ExeWizardState* state, LPCWSTR title, LPCWSTR executable) {
  if (!state || !state->ide) return;
  ExeProject project;
  project.fileName = text::View(executable);
  if (state->ide->applicationSettings) project.iconPath = state->ide->applicationSettings->iconPath;
  project.title = text::View(title);
  HWND page = state->launcherPage;
  project.visualStyle = IsDlgButtonChecked(page, kIdVisualStyle) == BST_CHECKED ? 1 : 0;
  // Has to keep the order of ExeProject::versions, since FormatExeProject picks the key of each
  // line by its position.
  const int versionIds[] = {kIdProductVersionText, kIdProductVersionNumber, kIdFileVersionText, kIdFileVersionNumber};
  for (int i = 0; i < 4; ++i) project.versions[i] = ControlText(page, versionIds[i]);
  for (ExeItemRecord* record : CheckedRecords(state->list)) {
    // Queries are not recorded, so a reused project cannot bring them back.
    if (record->kind == kExeItemQuery) continue;
    // The kind is stored as a letter, and an item of some other kind is written with a question
    // mark.
    char16_t letter = record->kind == kExeItemForm ? u'f' : record->kind == kExeItemReport ? u'r'
                      : record->kind == kExeItemPipeline ? u'p' : u'?';
    project.items.push_back({std::u16string(text::View(record->name)), letter,
                             std::u16string(text::View(record->toolbarText)), std::u16string(text::View(record->microhelp)),
                             std::u16string(text::View(record->picture)), record->hide});
  }
  std::u16string library = ApplicationLibrary(state->ide);
  std::u16string value = FormatExeProject(project);
  WriteSourceEntry(state->pool, library, LoadModuleString(kProjectEntry), value);
}

// The two output buffers must each hold 256 characters, because PipelineProfiles returns names of
// up to 255. When the result is 0 neither buffer has been written.
QX_EXE_API LONG PL_GetPipelineProfiles(ExeWizardState* state, LPCWSTR pipeline, LPCWSTR library, LPWSTR source,
                                       LPWSTR destination) {
  if (!state || !pipeline || !library || !source || !destination) return 0;
  // The whole name: a long pipeline name must not lead to another pipeline's source.
  std::u16string value, from, to;
  if (!ReadEntryText(state->pool, library, std::u16string(pipeline) + u".srp", &value) ||
      !PipelineProfiles(value, &from, &to))
    return 0;
  std::copy(from.begin(), from.end(), source);
  source[from.size()] = 0;
  std::copy(to.begin(), to.end(), destination);
  destination[to.size()] = 0;
  return 1;
}

QX_EXE_API void PL_WriteExeIniFile(ExeWizardState* state, LPCWSTR executable) {
  if (!state || !state->ide || !executable) return;
  std::u16string ini = IniPathOf(state->pool, executable);
  if (ini.empty() || ini.size() > 259) return;
  ShrFileRecord record = {};
  // The file is created only when the probe does not find it, so an existing initialisation file
  // keeps its other sections.
  if (ShrOpenFile(ini.c_str(), &record, OF_EXIST) == -1) {
    INT_PTR created = ShrOpenFile(ini.c_str(), &record, OF_CREATE);
    if (created != -1) CloseHandle(reinterpret_cast<HANDLE>(created));
  }
  IQX_ServiceContainer* services = state->ide->serviceProvider;
  IQX_DBProfileService* service = nullptr;
  if (!services || FAILED(services->QueryService(IID_IQX_DBProfileService, reinterpret_cast<void**>(&service))) || !service)
    return;
  IQX_DBProfiles* profiles = nullptr;
  if (SUCCEEDED(service->GetProfiles(&profiles)) && profiles) {
    WCHAR current[260] = {};
    profiles->GetCurrent(current, 260);
    // Without a current profile nothing is exported, not even the profiles of checked pipelines.
    if (current[0]) {
      profiles->Batch(1);
      ExportProfile(profiles, current, ini);
      // The exported section, named after the current profile, is read back and written again as
      // "database". The buffer starts zeroed, and the section comes as strings that each end in a
      // null with one more null at the end, which is the form the writing call takes.
      std::vector<WCHAR> section(kSectionCapacity);
      GetPrivateProfileSectionW(current, section.data(), kSectionCapacity, ini.c_str());
      WritePrivateProfileSectionW(u"database", section.data(), ini.c_str());
      for (ExeItemRecord* item : CheckedRecords(state->list)) {
        if (item->kind != kExeItemPipeline) continue;
        WCHAR from[kProfileLimit + 1] = {}, to[kProfileLimit + 1] = {};
        // A pipeline whose source is missing or does not have the expected start is passed over;
        // the others are still exported.
        if (!PL_GetPipelineProfiles(state, item->name, item->library, from, to)) continue;
        ExportProfile(profiles, from, ini);
        ExportProfile(profiles, to, ini);
      }
      // Ends the batch begun with Batch(1); nothing between the two calls may return early, or the
      // batch would stay open.
      profiles->Batch(0);
    }
    profiles->Release();
  }
  service->Release();
}

// Stores, imports and compiles the application source much as GenerateObject does, but has no
// owner window and does not open the object for editing when the import fails. The result is 1
// only when both storing and importing succeeded.
QX_EXE_API LONG PL_WriteDefaultApplication(LPCWSTR value, IdeContext* ide) {
  if (!value || !ide) return 0;
  std::u16string library = ApplicationLibrary(ide);
  if (library.empty() || WriteSourceEntry(ide->pool, library, LoadModuleString(30033), value) != 0) return 0;
  LONG imported = VmImportEntry(ide->vm, library.c_str(), LoadModuleString(30036).c_str(), 1);
  CmpCompileEntry(static_cast<CmpCompiler*>(ide->compiler));
  return imported ? 1 : 0;
}

// Takes no arguments and works on the current IDE context. One of the two settings blocks is
// enough, so either pointer handed to UpdateApplicationText may be null, but not both.
QX_EXE_API LONG PL_UpdateAPPSra() {
  IdeContext* ide = SysGetContext();
  if (!ide || (!ide->applicationSettings && !ide->pdfSettings) || !ide->pool) return 0;
  std::u16string value = UpdateApplicationText(ide->applicationSettings, ide->pdfSettings);
  return PL_WriteDefaultApplication(value.c_str(), ide);
}

}  // namespace qxlib::exe
