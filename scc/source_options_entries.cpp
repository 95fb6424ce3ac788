// source_options_entries.cpp - the lines of library entries in the SCC command dialog: a library's entries
// from one listing, a selected entry, and the objects a library's map file records.
#include <qxshr190/check_list.h>
#include <qxshr190/export.h>
#include <qxshr190/library.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/naming/entry_file_path.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/items/item_interfaces.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/item_utilities.h"
#include "providers/entry_items.h"
#include "scc/painter_view.h"
#include "scc/source_control_map.h"
#include "scc/source_options_dialog.h"
#include "scc/source_options_rule.h"
#include "scc/source_options_support.h"

using namespace qxlib;
using namespace qxlib::scc;

namespace {

// Child id of the scratch list box in BldObjListFromLibrary. A WS_CHILD window takes its id
// through the menu parameter of CreateWindowExW, hence the cast there.
constexpr int kHiddenListId = 10059;
// Counts the terminator: AddEntryItem keeps at most 259 characters of a name.
constexpr size_t kEntryNameCapacity = 260;
// Also counts the terminator, so it fits the 9 suffix characters BldObjListFromLibrary cuts out.
constexpr size_t kSuffixCapacity = 10;

using EntryItemCreator = HRESULT (*)(IQX_ServiceContainer*, IStringObject*, IStringObject*, REFIID, void**);

// Ties the suffix an object has inside a library to the suffix of its exported source and to the
// function that makes its provider item.
struct SourceEntryKind {
  const char16_t* entrySuffix;
  const char16_t* exportSuffix;
  EntryItemCreator create;
};

// Read in both directions: CreateQXLObject looks up the entry suffix to find the creator,
// MapExportSuffix the export suffix to find the entry suffix. Both compare exactly, so "WIN"
// matches no row. ExportSuffixOf does not use the table but asks SetSourceSuffix, so a new kind
// must be known there too, or its library entries get an empty export suffix and no line.
constexpr SourceEntryKind kSourceEntryKinds[] = {
    {u"apl", u"sra", UB_CreateLibraryApplicationItem}, {u"men", u"srm", UB_CreateLibraryMenuItem},
    {u"win", u"srw", UB_CreateLibraryWindowItem},      {u"udo", u"sru", UB_CreateLibraryUserObjectItem},
    {u"fun", u"srf", UB_CreateLibraryFunctionItem},    {u"str", u"srs", UB_CreateLibraryStructureItem},
    {u"gto", u"srd", UB_CreateLibraryGridletItem},     {u"qry", u"srq", UB_CreateLibraryQueryItem},
    {u"pip", u"srp", UB_CreateLibraryPipeLineItem},    {u"jjj", u"srj", UB_CreateLibraryProjectItem},
    {u"xxy", u"srx", UB_CreateLibraryProxyItem},
};

// The export suffix of an entry suffix ("win" gives "srw"); empty for a suffix that names no kind.
std::u16string ExportSuffixOf(std::u16string_view entrySuffix) {
  WCHAR suffix[kSuffixCapacity] = {};
  if (FAILED(SetSourceSuffix(suffix, kSuffixCapacity, entrySuffix))) return {};
  return suffix;
}

// LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so the buffer is one longer and
// is cut back afterwards. An empty line and a list box error (negative length) both give an empty
// text.
std::u16string ListLineText(HWND list, int line) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
  text.resize(text::View(text.c_str()).size());
  return text;
}

}  // namespace

// The result points into the static table: nothing to free, valid for the whole run. A null or
// unknown suffix gives null, which AddItemFromMapEntry turns into an empty suffix before calling
// CreateQXLObject.
LPCWSTR CQX_SourceOptionsDlg::MapExportSuffix(LPCWSTR exportSuffix) {
  if (!exportSuffix) return nullptr;
  for (const SourceEntryKind& kind : kSourceEntryKinds)
    if (text::View(exportSuffix) == kind.exportSuffix) return kind.entrySuffix;
  return nullptr;
}

// Asks the status of one object and passes it to AddItem if the rule lists it. A status refresh
// skips the query and takes the object as checked with status 0.
void CQX_SourceOptionsDlg::AddEntryLine(LPCWSTR text, LPCWSTR fileName, LPCWSTR libraryPath, IUnknown* item) {
  ShrPool* pool = m_owner ? m_owner->pool : nullptr;
  LPWSTR path = nullptr;
  if (!pool || BuildEntryFilePath(pool, libraryPath, fileName, &path) != 1 || !path) return;
  LONG status = 0;
  LONG check = kSourceOptionsChecked;
  bool listed = true;
  if (m_command != kSccCommandRefreshStatus) {
    LPCWSTR paths[] = {path};
    if (!m_operations || FAILED(m_operations->RefreshStatusList(1, paths, &libraryPath, &fileName, kLineStatusMode,
                                                                 kLineStatusDiffMode, &status, nullptr))) {
      // Never left out silently: the log says which object the dialog could not offer.
      WriteSccLog(u"SrcOptDlg" + std::u16string(m_commandLabel) + u"- no status for " + std::u16string(path) +
                      u"; not listed.",
                  1, 1);
      // No early return here: path came from the pool and must reach the ShrHeapFree at the end on
      // every branch.
      listed = false;
    } else {
      check = SourceOptionsCheckRule({m_command, m_isPerforce != 0, m_mapListing != 0, m_multiCheckout != 0}, true,
                                     status);
      listed = check != kSourceOptionsNotListed;
      if (!listed) NoteHeldByOther(text, path, status);
    }
  }
  if (listed) AddItem(text, item, check, status);
  ShrHeapFree(pool, path);
}

// Takes the entry's name and library from the view and swaps the suffix: "w_main.win" in
// "c:\app.qxl" becomes the line "c:\app.qxl(w_main.srw)". An entry without a dot, a library or a
// known suffix adds nothing.
void CQX_SourceOptionsDlg::AddEntryItem(IUnknown* item) {
  if (!m_view || !m_owner) return;
  std::u16string name, libraryPath;
  if (!m_view->SccEntryOf(item, name, libraryPath)) return;
  if (name.size() > kEntryNameCapacity - 1) name.resize(kEntryNameCapacity - 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos || libraryPath.empty()) return;
  const std::u16string exportSuffix = ExportSuffixOf(std::u16string_view(name).substr(dot + 1));
  if (exportSuffix.empty()) return;
  name = name.substr(0, dot + 1) + exportSuffix;
  const std::u16string text = libraryPath + u"(" + name + u")";
  AddEntryLine(text.c_str(), name.c_str(), libraryPath.c_str(), item);
}

// The path is copied out of the URL parts first, because CreateQXLObject overwrites "path" and
// "object" in that same set for each entry.
void CQX_SourceOptionsDlg::BldObjListFromLibraryItem(IUnknown* item) {
  InterfacePtr<IPropertySetObject> parts = UrlPartsOf(item);
  const std::u16string path = UrlPartText(parts.Get(), u"path");
  if (!path.empty()) BldObjListFromLibrary(path.c_str(), parts.Get());
}

// Lists the library's own entries first and the map's second. The order matters: the map pass
// recognises an object already listed by its key in m_lineTable.
void CQX_SourceOptionsDlg::BldObjListFromLibrary(LPCWSTR libraryPath, IPropertySetObject* urlProperties) {
  const std::u16string_view path = text::View(libraryPath);
  const size_t slash = path.find_last_of(u'\\');
  const size_t dot = path.find_last_of(u'.');
  // A dot ahead of the last backslash belongs to a folder: in "c:\my.app\lib" the dot is at 5 and
  // the backslash at 9, so the path has no suffix and is left.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return;
  // A runtime library holds no sources.
  if (text::EqualNoCase(path.substr(dot), u".qxd")) return;

  HLIBRARY library = m_owner && m_listingContext ? ShrLibraryOpen(m_owner->pool, libraryPath, 1, 0) : nullptr;
  if (library) {
    // The invisible list box collects and sorts the entry lines. They stay in it after the library
    // is closed, so the loop below needs no open library.
    HWND list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 0, 0,
                                GetDesktopWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHiddenListId)),
                                m_instance, nullptr);
    m_listingContext->listWindow = list;
    if (list) ShrLibraryListEntriesEx(library, u"^.*$", ShrCollectEntry, m_listingContext);
    ShrLibraryClose(library);
    const int lines = list ? static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
    if (lines > 0 && m_logLevel >= 3)
      WriteSccLog(u"\r\nSrcOptDlg " + std::u16string(m_commandLabel) + u"- BldObjListFromLibrary: " +
                      std::u16string(path) + u"  Entries=" + text::FromUtf8(std::to_string(lines)),
                  3, 3);
    for (int line = 0; line < lines; ++line) {
      // "<marker><name>.<suffix> (<mark>) ..."
      std::u16string text = ListLineText(list, line);
      if (text.empty()) continue;
      // Traced for "*w_main.win (x)": dropping the marker and cutting at " (" leaves "w_main.win",
      // which splits into the name "w_main" and the suffix "win"; the export suffix is then "srw".
      text.erase(0, 1);
      const size_t cut = text.find(u" (");
      if (cut == std::u16string::npos || cut + 2 >= text.size()) continue;
      text.resize(cut);
      const size_t suffixDot = text.find_last_of(u'.');
      if (suffixDot == std::u16string::npos) continue;
      const std::u16string suffix = text.substr(suffixDot + 1, 9);
      // Exported sources kept in a library are not objects of their own.
      if (suffix.size() >= 2 && text::EqualNoCase(std::u16string_view(suffix).substr(0, 2), u"sr")) continue;
      const std::u16string exportSuffix = ExportSuffixOf(suffix);
      const std::u16string name = text.substr(0, suffixDot);
      CreateQXLObject(name.c_str(), libraryPath, suffix.c_str(), exportSuffix.c_str(), urlProperties);
    }
    if (list) DestroyWindow(list);
    // The context outlives the window, so it must not keep the destroyed handle.
    m_listingContext->listWindow = nullptr;
  }

  if (m_sourceControl && m_fullListing &&
      (m_command == kSccCommandGet || m_command == kSccCommandRefreshStatus)) {
    InterfacePtr<IPropertySetObject> entries =
        ReadMapEntries(m_sourceControl, m_workspace, MapFilePathOf(path.substr(0, 511)), 4);
    if (!entries) return;
    // While set, CreateQXLObject looks for lines already present, and the check rule lets Get
    // offer objects without a status on Perforce. It is set only after the entries are read, so
    // the return above cannot leave it on.
    m_mapListing = 1;
    AddMapEntries(entries.Get());
    m_mapListing = 0;
  } else if (m_logLevel >= 3) {
    WriteSccLog(std::u16string(m_commandLabel) + u" no longer uses QXG file to build SrcOpt dialog.", 3, 3);
  }
}

// Writes the object into the caller's URL parts, makes the provider item from that URL and hands
// it to AddEntryLine. Success means the item was made, not that a line was added: the status may
// still keep it out.
HRESULT CQX_SourceOptionsDlg::CreateQXLObject(LPCWSTR name, LPCWSTR libraryPath, LPCWSTR entrySuffix,
                                              LPCWSTR exportSuffix, IPropertySetObject* urlProperties) {
  if (!name || !libraryPath || !entrySuffix) return E_INVALIDARG;
  if (!ReplaceUrlPart(urlProperties, u"object", text::View(name)) ||
      !ReplaceUrlPart(urlProperties, u"path", text::View(libraryPath)))
    return E_FAIL;
  StringObjectPtr url = FormatUrl(urlProperties);
  if (!url.Get()) return E_FAIL;
  const SourceEntryKind* kind = nullptr;
  for (const SourceEntryKind& candidate : kSourceEntryKinds)
    if (text::View(entrySuffix) == candidate.entrySuffix) kind = &candidate;
  // An empty suffix from AddItemFromMapEntry ends here too. Both callers ignore the result, so one
  // unknown object does not stop a listing.
  if (!kind) {
    if (m_logLevel > 3)
      WriteSccLog(u"CreateQXLObject Filter: " + std::u16string(text::View(name)) + u"  ObjType=" +
                      std::u16string(text::View(entrySuffix)),
                  3, 3);
    return static_cast<HRESULT>(0x8000FFFF);
  }
  InterfacePtr<IUnknown> item;
  InterfacePtr<IQX_ServiceContainer> services = ServicesOf(m_workspace);
  // The item only reads the list-line text it is made with: every object's item shares one empty text.
  if (!m_emptyDetails) m_emptyDetails = StringObjectPtr(u"");
  const HRESULT created = kind->create(services.Get(), url.Get(), m_emptyDetails.Get(), IID_IUB_ProviderItem,
                                       reinterpret_cast<void**>(item.Out()));
  if (FAILED(created) || !item || !exportSuffix || !*exportSuffix) return created;

  const std::u16string exported(text::View(exportSuffix));
  const std::u16string lowerName = text::ToLower(text::View(name));
  const std::u16string lowerLibrary = text::ToLower(text::View(libraryPath));
  const bool keepCase = m_caseSensitive != 0;
  // Starts in lower case because AddItem stores its keys that way, and the ShrTableFind below has
  // to match them. With case kept, "W_Main" is still sought as "w_main.srw", while the status is
  // asked for "W_Main.srw".
  std::u16string lineText = lowerLibrary + u"(" + lowerName + u"." + exported + u")";
  const std::u16string caseText = std::u16string(text::View(libraryPath)) + u"(" + std::u16string(text::View(name)) +
                                  u"." + exported + u")";
  const std::u16string fileName = (keepCase ? std::u16string(text::View(name)) : lowerName) + u"." + exported;
  const std::u16string libraryForStatus = keepCase ? std::u16string(text::View(libraryPath)) : lowerLibrary;
  if (!m_mapListing) {
    if (keepCase) lineText = caseText;
  } else if (!m_lineTable || !ShrTableFind(m_lineTable, lineText.c_str())) {
    if (keepCase) lineText = caseText;
  } else if (m_logLevel > 3) {
    // Only logged here; AddItem then refuses the line, since its key is already in the table.
    WriteSccLog(u"CreateQXLObject Filter: " + lineText + u"  ItemFromMap Duplicate", 3, 3);
  }
  AddEntryLine(lineText.c_str(), fileName.c_str(), libraryForStatus.c_str(), item.Get());
  return created;
}
