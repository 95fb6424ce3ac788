// sample_workspace.cpp - the sample workspace: source entries with comments for the eleven entry kinds,
// their compiled parts, and the workspace and target files that name the libraries.
#include "sample_workspace.h"

#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <windows.h>

#include <vector>

namespace {

struct SampleObject {
  const char16_t* name;
  char16_t kind;          // the kind letter
  const char16_t* suffix;  // the entry suffix of the kind
  const char16_t* comment;
  const char16_t* source;
};

// The application library holds the objects of the application; the shared one the data objects.
const SampleObject kApplicationObjects[] = {
    {u"orvdemo", u'a', u"apl", u"The sample application",
     u"forward\r\nglobal type orvdemo from application\r\nend type\r\nend forward\r\n\r\n"
     u"event open;\r\nopen(w_main)\r\nend event\r\n"},
    {u"w_main", u'w', u"win", u"Main window",
     u"global type w_main from window\r\ninteger width = 1200\r\ninteger height = 800\r\n"
     u"string title = \"Orders\"\r\nstring menuname = \"m_main\"\r\nend type\r\n"},
    {u"m_main", u'm', u"men", u"Main menu",
     u"global type m_main from menu\r\nend type\r\ntype m_file from menu within m_main\r\n"
     u"string text = \"&File\"\r\nend type\r\n"},
    {u"u_toolbar", u'u', u"udo", u"Tool bar of the main window",
     u"global type u_toolbar from userobject\r\ninteger width = 1200\r\nend type\r\n"},
    {u"f_total", u'f', u"fun", u"Sum of an order's lines",
     u"global type f_total from function_object\r\nend type\r\n\r\n"
     u"global function decimal f_total (long al_order);\r\nreturn 0\r\nend function\r\n"},
    {u"s_order", u's', u"str", u"An order as a record",
     u"global type s_order from structure\r\nlong id\r\nstring customer\r\ndecimal total\r\nend type\r\n"},
};

const SampleObject kSharedObjects[] = {
    {u"d_orders", u'd', u"gto", u"Orders by customer",
     u"release 1;\r\ndatawindow(units=0 color=16777215)\r\n"
     u"table(column=(type=long name=id dbname=\"orders.id\"))\r\n"},
    {u"q_orders", u'q', u"qry", u"Open orders",
     u"SELECT orders.id, orders.customer FROM orders WHERE orders.open = 1\r\n"},
    {u"p_copy", u'p', u"pip", u"Copies orders to the archive",
     u"pipeline(source_connect=demo,destination_connect=archive,type=append)\r\n"},
    {u"j_build", u'j', u"jjj", u"Build of the sample executable",
     u"EXE:orvdemo.exe,,0,1\r\nPBD:app.qxl,,1\r\nPBD:shared.qxl,,1\r\n"},
    {u"x_service", u'x', u"xxy", u"Proxy of the order service",
     u"global type x_service from nonvisualobject\r\nend type\r\n"},
    {u"f_round", u'f', u"fun", u"Rounds an amount to cents",
     u"global type f_round from function_object\r\nend type\r\n\r\n"
     u"global function decimal f_round (decimal ad_value);\r\nreturn round(ad_value, 2)\r\nend function\r\n"},
};

// A few bytes that stand for an object's compiled form: a tag, the kind and the source length.
std::vector<BYTE> CompiledPart(const SampleObject& object) {
  std::vector<BYTE> bytes = {'Q', 'X', 'C', 0, static_cast<BYTE>(object.kind), 0xFF, 0x00, 0x7F};
  size_t length = std::u16string_view(object.source).size();
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(length >> shift));
  return bytes;
}

std::u16string WriteEntry(HLIBRARY library, const std::u16string& name, const std::u16string& comment,
                          const void* data, size_t size) {
  if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, comment.c_str()) != 0 ||
      ShrEntryWrite(library, data, static_cast<DWORD>(size)) < 0 || ShrEntryClose(library) != 0)
    return u"The entry " + name + u" cannot be written.";
  return {};
}

std::u16string WriteLibrary(ShrPool* pool, const std::u16string& path, const std::u16string& comment,
                            const SampleObject* objects, size_t count) {
  if (ShrLibraryCreate(pool, path.c_str(), comment.c_str()) != 0)
    return u"The library " + qxhost::ShownPath(path) + u" cannot be made.";
  HLIBRARY library = ShrLibraryOpen(pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library) return u"The library " + qxhost::ShownPath(path) + u" cannot be opened.";
  std::u16string problem;
  for (size_t i = 0; i < count && problem.empty(); ++i) {
    const SampleObject& object = objects[i];
    std::u16string source = object.source;
    problem = WriteEntry(library, std::u16string(object.name) + u".sr" + object.kind, object.comment, source.data(),
                         source.size() * sizeof(char16_t));
    if (!problem.empty()) break;
    std::vector<BYTE> compiled = CompiledPart(object);
    problem = WriteEntry(library, std::u16string(object.name) + u"." + object.suffix, object.comment, compiled.data(),
                         compiled.size());
  }
  ShrLibraryClose(library);
  return problem;
}

}  // namespace

std::u16string WriteSampleWorkspace(const std::u16string& folderPath) {
  std::u16string folder = folderPath;
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  std::u16string present;
  for (const char16_t* name : {u"sample.qxw", u"app.qxt", u"app.qxl", u"shared.qxl"}) {
    if (GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES)
      present += (present.empty() ? u"" : u", ") + std::u16string(name);
  }
  if (!present.empty())
    return u"The folder " + qxhost::ShownPath(folderPath) + u" holds " + present +
           u" already; the sample is written only where none of its files exists.";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return u"The folder " + qxhost::ShownPath(folderPath) + u" cannot be made.";
  ShrPool* pool = ShrHeapCreate(0);
  std::u16string problem =
      WriteLibrary(pool, folder + u"app.qxl", u"Sample application", kApplicationObjects, std::size(kApplicationObjects));
  if (problem.empty())
    problem = WriteLibrary(pool, folder + u"shared.qxl", u"Objects the sample shares", kSharedObjects,
                           std::size(kSharedObjects));
  ShrHeapDestroy(pool);
  if (!problem.empty()) return problem;
  qxhost::TargetDefinition target{folder + u"app.qxt", u"orvdemo", folder + u"app.qxl",
                                  {folder + u"app.qxl", folder + u"shared.qxl"}};
  if (!qxhost::WriteTargetFile(target)) return u"The target " + qxhost::ShownPath(target.path) + u" cannot be written.";
  qxhost::WorkspaceDefinition workspace{folder + u"sample.qxw", {target.path}, target.path};
  if (!qxhost::WriteWorkspaceFile(workspace))
    return u"The workspace " + qxhost::ShownPath(workspace.path) + u" cannot be written.";
  return {};
}
