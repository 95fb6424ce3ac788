// fuzz_seeds WORKSPACE FUZZ_FOLDER: writes the seed corpora of every fuzz program with the product's own
// writers, from the sample workspace that "orvanta sample WORKSPACE" wrote. Seeds are named "seed-*" so that
// inputs the fuzzer found stay apart from them. The data folder and drive are temporary ones, as in the fuzzers.
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxshr190/key_store.h>
#include <qxsys190.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "entrydialogs/exportfile/export_file.h"
#include "framework/holders/interface_ptr.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "fuzz_support.h"
#include "rtf_text.h"
#include "librarypainter/painter.h"
#include "scc/status_cache.h"
#include "server.h"
#include "server_setup.h"
#include "settings/credentials.h"
#include "settings/reg_info.h"
#include "sourcecontrolui/gif_writer.h"

namespace {

namespace fs = std::filesystem;

std::string g_fuzz;

[[noreturn]] void Fail(const char* what) { fuzz::Fail("seed writer", what); }

void Seed(const char* target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_fuzz + "/" + target + "/corpus");
  std::string path = g_fuzz + "/" + target + "/corpus/seed-" + name;
  if (!fuzz::WriteHostFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) Fail("cannot write a seed");
}

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The bytes of a text file written by the product in one encoding, read back from the drive.
std::string WrittenText(const std::u16string& text, DWORD encoding) {
  HANDLE file = CreateFileW(u"T:\\text.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot create a text file");
  int written = ShrFileWriteText(nullptr, file, text.data(), static_cast<int>(text.size()), nullptr, 0, encoding);
  CloseHandle(file);
  if (!written) Fail("cannot write a text file");
  return fuzz::ReadHostFile(fuzz::Prepare().drive + "/text.txt");
}

void UrlSeeds() {
  const std::vector<std::vector<std::pair<std::u16string, std::u16string>>> urls = {
      {{u"service", u"qxl"}, {u"path", u"C:\\apps\\demo\\app.qxl"}, {u"type", u"Window"}, {u"object", u"w_main"}},
      {{u"service", u"file"}, {u"path", u"/bogus.qxw"}, {u"type", u"Workspace"}},
      {{u"service", u"my:svc%"}, {u"path", u"://inside?"}, {u"na=me&", u"%%"}, {u"text", u"\u00e9\u4e2d"}},
      {{u"service", u"file"}},
  };
  int n = 0;
  for (const auto& parts : urls) {
    IPropertySetObject* set = nullptr;
    ShrPropertySetCreate(&set);
    for (const auto& [name, value] : parts) {
      IStringObject* string = nullptr;
      ShrStringCreate(value.c_str(), &string);
      set->Set(name.c_str(), string);
      string->Release();
    }
    IStringObject* url = nullptr;
    if (ShrUrlFormat(set, &url) != S_OK) Fail("cannot format a URL");
    LPCWSTR text = nullptr;
    url->GetBuffer(&text);
    Seed("url", std::to_string(++n), Utf16Bytes(text));
    url->Release();
    set->Release();
  }
}

void RegistrySeeds() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    Fail("cannot create a key");
  DWORD number = 42;
  const char16_t text[] = u"C:\\apps\\demo";
  const char16_t list[] = u"one\0two\0";
  const BYTE binary[] = {0, 1, 2, 0xFE, 0xFF};
  RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list), sizeof list);
  RegSetValueExW(key, nullptr, 0, REG_BINARY, binary, sizeof binary);
  HKEY sub = nullptr;
  RegCreateKeyExW(key, u"Sub\\Deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  RegSetValueExW(sub, u"Empty", 0, REG_SZ, nullptr, 0);
  RegCloseKey(sub);
  RegCloseKey(key);
  std::string hive = fuzz::ReadHostFile(fuzz::Prepare().home + "/registry/HKCU.hive");
  if (hive.size() < 32) Fail("no hive written");
  // The fuzzer's first byte: even takes the whole file, odd a payload it puts behind a correct header.
  Seed("registry", "hive", std::string(1, '\0') + hive);
  Seed("registry", "payload", std::string(1, '\1') + hive.substr(32));
}

void ProfileSeeds() {
  SysWriteProfileString(nullptr, u"Fuzz", u"Probe", u"7");
  SysWriteProfileString(nullptr, u"Library Painter", u"Columns", u" name, size ; date ");
  SysWriteProfileString(nullptr, u"Source Control", u"Provider", u"SCC Folder Server \u00e9");
  Seed("profile", "profile.ini", fuzz::ReadHostFile(qxsys::ProfilePath()));
}

void WorkspaceSeeds(const std::string& workspace) {
  Seed("workspace", "sample.qxw", fuzz::ReadHostFile(workspace + "/sample.qxw"));
  Seed("workspace", "app.qxt", fuzz::ReadHostFile(workspace + "/app.qxt"));
}

// A target file as the sample has it, and a source-control map written through the key store itself, with
// names that must be quoted and data holding quotes, tildes and line breaks.
void KeyStoreSeeds(const std::string& workspace) {
  Seed("keystore", "app.qxt", fuzz::ReadHostFile(workspace + "/app.qxt"));
  IShrKeyStore* root = nullptr;
  if (FAILED(ShrKeyStoreOpen(u"T:\\seed.qxg", KEY_ALL_ACCESS, &root))) Fail("cannot make a map");
  IShrKeyStore* objects = nullptr;
  IShrKeyStore* libraries = nullptr;
  root->SetValue(u"type", u"library");
  if (FAILED(root->CreateSubKey(u"Objects", KEY_ALL_ACCESS, &objects)) ||
      FAILED(root->CreateSubKey(u"Libraries", KEY_ALL_ACCESS, &libraries)))
    Fail("cannot make the map's sections");
  objects->SetValue(u"app.qxl.src\\w_main.srw", u"app.qxl");
  objects->SetValue(u"@odd \"name\"; here", u"a ~tilde\r\nand a line");
  objects->SetValue(u"", nullptr);
  libraries->SetValue(u"app.qxl", u"");
  objects->Release();
  libraries->Release();
  root->Release();
  Seed("keystore", "map.qxg", fuzz::ReadHostFile(fuzz::Prepare().drive + "/seed.qxg"));
}

void TextFileSeeds() {
  const std::u16string text = u"forward\r\n\tx = \"caf\u00e9\" // `quoted`\r\n\u4e2d\u6587 \U0001F600\r\n";
  const std::u16string ansi = u"forward\r\n\tx = \"caf\u00e9\" \u20ac `quoted`\r\n";
  // The fuzzer's first byte sets the characters per read: 1 + byte % 64, times 64 from 128 on.
  Seed("textfile", "unicode", "\x10" + WrittenText(text, SHR_ENCODING_UNICODE_LE));
  Seed("textfile", "utf8", "\x03" + WrittenText(text, SHR_ENCODING_UTF8));
  Seed("textfile", "hexascii", "\x07" + WrittenText(text, SHR_ENCODING_HEXASCII));
  Seed("textfile", "ansi", "\xC0" + WrittenText(ansi, SHR_ENCODING_ANSI));
}

void CopyEntry(HLIBRARY from, HLIBRARY to, const std::u16string& name) {
  std::vector<char> data(1 << 16);
  if (ShrEntryOpen(from, name.c_str(), SHR_ENTRY_READ, nullptr) != 0) Fail("cannot read an entry");
  int read = ShrEntryRead(from, data.data(), static_cast<DWORD>(data.size()));
  ShrEntryClose(from);
  if (ShrEntryOpen(to, name.c_str(), SHR_ENTRY_WRITE, u"seed") != 0 || ShrEntryWrite(to, data.data(), read) != read ||
      ShrEntryClose(to) != 0)
    Fail("cannot write an entry");
}

std::string EntryBytes(HLIBRARY library, const std::u16string& name) {
  std::string data(1 << 16, '\0');
  if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) != 0) Fail("cannot read an entry");
  int read = ShrEntryRead(library, data.data(), static_cast<DWORD>(data.size()));
  ShrEntryClose(library);
  data.resize(static_cast<size_t>(read));
  return data;
}

int CollectName(const ShrEntryListRecord* record, void* context) {
  static_cast<std::vector<std::u16string>*>(context)->push_back(record->name);
  return 0;
}

// A small library: the two entries of one function, as the product writes them.
void LibrarySeeds(HLIBRARY shared) {
  if (ShrLibraryCreate(nullptr, u"T:\\seed.qxl", u"seed library") != 0) Fail("cannot create a library");
  HLIBRARY library = ShrLibraryOpen(nullptr, u"T:\\seed.qxl", SHR_LIBRARY_READWRITE, 0);
  CopyEntry(shared, library, u"f_round.srf");
  CopyEntry(shared, library, u"f_round.fun");
  ShrLibraryClose(library);
  Seed("library", "seed.qxl", fuzz::ReadHostFile(fuzz::Prepare().drive + "/seed.qxl"));
}

// One export file and one source per kind of entry, two of them in every encoding, and compiled entries.
void EntrySeeds(HLIBRARY library, bool allEncodings) {
  std::vector<std::u16string> names;
  ShrLibraryListEntries(library, u"^.*$", CollectName, &names);
  for (const auto& name : names) {
    std::u16string suffix = name.substr(name.rfind(u'.') + 1);
    std::string file = text::ToUtf8(name);
    if (suffix.size() == 3 && suffix.starts_with(u"sr")) {
      LPWSTR composed = nullptr;
      int bytes = 0;
      if (PL_UtilReadEntrySource(nullptr, library, name.c_str(), &composed, &bytes, nullptr) != 2) Fail("no export text");
      std::u16string text(composed, static_cast<size_t>(bytes) / sizeof(WCHAR));
      ShrHeapFree(nullptr, composed);
      Seed("exportfile", file, WrittenText(text, SHR_ENCODING_UNICODE_LE));
      if (allEncodings && (name == u"w_main.srw" || name == u"s_order.srs")) {
        Seed("exportfile", file + ".utf8", WrittenText(text, SHR_ENCODING_UTF8));
        Seed("exportfile", file + ".hexascii", WrittenText(text, SHR_ENCODING_HEXASCII));
      }
      std::string entry = EntryBytes(library, name);
      Seed("orvalang", file, entry);
      // The forms program's first byte picks the reader: Gridlet, query, pipeline, project, else sections.
      const std::u16string_view readers = u"dqpj";
      size_t reader = readers.find(suffix[2]);
      Seed("orvaforms", file, std::string(1, static_cast<char>(reader == std::u16string_view::npos ? 4 : reader)) + entry);
      if (suffix == u"srj") Seed("exeproject", file, entry);
    } else if (suffix == u"win" || suffix == u"fun" || suffix == u"str") {
      Seed("orvalang", file, EntryBytes(library, name));
    }
  }
}

// The busy animation, and small GIFs with every kind of block the picture control must step over.
void PictureSeeds() {
  auto seed = [](const char* name, const qxlib::GifPicture& picture) {
    auto bytes = qxlib::WriteGif(picture);
    if (bytes.empty()) Fail("cannot write a GIF");
    Seed("picture", name, std::string(bytes.begin(), bytes.end()));
  };
  seed("busy.gif", qxlib::BusyAnimation());
  qxlib::GifPicture small;
  small.width = small.height = 4;
  small.palette = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  qxlib::GifFrame frame;
  frame.width = frame.height = 2;
  frame.indexes = {1, 2, 3, 0};
  small.frames = {frame};
  seed("single.gif", small);
  small.applicationBlock = true;
  small.frames[0].delay = 3;
  small.frames[0].disposal = 3;
  small.frames[0].transparent = 0;
  small.frames[0].commentsBefore = {"first"};
  qxlib::GifFrame second = frame;
  second.left = second.top = 2;
  second.commentsInside = {"between the timing and the image"};
  qxlib::GifFrame third = frame;
  third.delay = 0;
  third.disposal = 2;
  small.frames.push_back(second);
  small.frames.push_back(third);
  seed("blocks.gif", small);
}

// The sample's assembly, as the .NET browsers read it, and the same with a byte-order mark and LF line ends.
void MetadataSeeds(const std::string& workspace) {
  std::string metadata = fuzz::ReadHostFile(workspace + "/orders.qxm");
  if (metadata.empty()) Fail("no assembly in the sample");
  Seed("metadata", "orders.qxm", metadata);
  std::string lf;
  for (char c : metadata)
    if (c != '\r') lf += c;
  Seed("metadata", "orders-bom-lf.qxm", "\xEF\xBB\xBF" + lf);
}

// Documents of the rich-text control's writer: plain lines, tabs, braces and backslashes, and characters
// beyond ASCII.
void RtfSeeds() {
  const std::u16string texts[] = {u"Orders\r\n\tTotal: {sum}\\n",
                                  u"caf\u00e9 \u20ac \u4e2d\u6587 \U0001F600\r\n\r\nlast line\rbare CR"};
  int n = 0;
  for (const auto& text : texts) Seed("rtf", std::to_string(++n) + ".rtf", Utf16Bytes(qxrtc::RtfDocumentOf(text)));
}

// Projects as the executable wizard writes them: titles and microhelp with commas, every kind of item.
void ExeProjectSeeds() {
  qxlib::exe::ExeProject project;
  project.fileName = u"C:\\apps\\demo\\orvdemo.exe";
  project.iconPath = u"C:\\apps\\demo\\orvdemo.ico";
  project.title = u"Orders, the demo";
  project.visualStyle = 0;
  project.versions[0] = u"1.0";
  project.versions[1] = u"1,0,0,1";
  project.versions[2] = u"1.0 beta";
  project.versions[3] = u"1,0,0,2";
  project.items = {{u"w_orders", u'f', u"Orders", u"Opens the orders, by customer", u"Custom035!", 0},
                   {u"d_orders", u'r', u"Report", u"", u"", 1},
                   {u"p_copy", u'p', u"Copy", u"Copies the orders", u"Copy!", 0}};
  Seed("exeproject", "default.srj", Utf16Bytes(qxlib::exe::FormatExeProject(project)));
  Seed("exeproject", "empty.srj", Utf16Bytes(qxlib::exe::FormatExeProject({})));
}

// The provider's server folder as the provider and its setup write it: a record with every kind of line and
// the characters that must be escaped, the users and the settings.
void SccServerSeeds() {
  const std::string root = fuzz::Prepare().drive + "/server";
  std::string problem;
  sccprovider::ServerConfig config;
  config.multipleCheckout = true;
  if (!sccprovider::MakeServer(root, {{"alice", std::nullopt}, {"bob", std::string("s3cret:x")}}, "proj", config, problem))
    Fail("cannot make a server");
  sccprovider::Server server(root, "proj");
  sccprovider::FileRecord record;
  record.name = "sub\\w_main.srw";
  record.locked = true;
  record.history = {{"1.1", "alice", "2026-01-02 03:04:05", "add", "first"},
                    {"1.2", "bob", "2026-01-03 04:05:06", "checkin", "a tab\there,\r\na line \\ and more"}};
  record.checkouts = {{"bob", "C:\\work\\bob", true, "1.2"}};
  record.locals = {{"alice", "C:\\work\\alice", "1.1", 120, 1767323045000000000}};
  sccprovider::ServerError error;
  if (!server.WriteRecord(record.name, record, error)) Fail("cannot write a record");
  Seed("sccserver", "record", fuzz::ReadHostFile(server.RecordFolder(record.name) + "/record"));
  Seed("sccserver", "users", fuzz::ReadHostFile(root + "/users"));
  Seed("sccserver", "config", fuzz::ReadHostFile(root + "/config"));
}

// A status cache backup as the client saves it: versions, none, a workspace left out, a large status.
void SccStatusSeeds() {
  auto cache = InterfacePtr<IKeyedCollectionObject>::Adopt(ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase));
  qxlib::StoreRefreshStatus(cache.Get(), u"T:\\ws\\app.qxw", 1, u"1.0");
  qxlib::StoreRefreshStatus(cache.Get(), u"T:\\Alice\\w_main.srw", 3, u"1.4");
  qxlib::StoreRefreshStatus(cache.Get(), u"T:\\Alice\\notes.txt", 0x1001, nullptr);
  qxlib::StoreRefreshStatus(cache.Get(), u"T:\\Alice\\\u00DCber.srd", 2147483647, u"2.10");
  qxlib::StoreRefreshStatus(cache.Get(), u"T:\\Alice\\app.qxl", 1, u"7");
  LONG lines = 0;
  if (qxlib::WriteStatusBackup(cache.Get(), u"T:\\seed.qxc", &lines) != 0) Fail("cannot write a status backup");
  Seed("sccstatus", "app.qxc", fuzz::ReadHostFile(fuzz::Prepare().drive + "/seed.qxc"));
}

// The default layout, and a layout with the IDE's list of recent objects: its value, then the description of
// its first object as the IDE writes one.
void PainterLayoutSeeds() {
  Seed("painterlayout", "default", text::ToUtf8(qxlib::kDefaultLayout));
  qxlib::ItemUrl recent = qxlib::ItemUrl::Create();
  recent.Set(qxlib::kUrlService, u"Window");
  recent.Set(qxlib::kUrlPath, u"S:\\app.qxl");
  recent.Set(u"entry", u"w_main");
  recent.Set(qxlib::kUrlTarget, u"S:\\app.qxt");
  InterfacePtr<IStringObject> description;
  if (FAILED(recent.Format(description.Out())) || !description) Fail("cannot write a recent object");
  LPCWSTR text = nullptr;
  description->GetBuffer(&text);
  Seed("painterlayout", "mostrecent",
       text::ToUtf8(qxlib::kDefaultLayout) + "\nw_main;s_order\n" + text::ToUtf8(text ? text : u""));
}

// Dates as the IDE's patterns write them: date and time, the date alone, and a pattern without leading zeros.
void DateTimeSeeds() {
  const ShrTime times[] = {{124, 1, 29, 9, 7, 3}, {100, 11, 31, 23, 59, 59}, {0, 0, 1, 0, 0, 0}};
  const std::pair<const char*, const char16_t*> patterns[] = {
      {"general-time", u"[GENERAL] [TIME]"}, {"general", u"[GENERAL]"}, {"short", u"yyyy-m-d h:mm"}};
  int index = 0;
  for (const ShrTime& time : times) {
    for (const auto& [name, templateText] : patterns) {
      char16_t pattern[64], written[64];
      ShrFormatDateTime(templateText, pattern, 64);
      const int length = ShrFormatFileTime(&time, pattern, written, 64);
      std::string bytes;
      for (int i = 0; i < length; ++i) bytes.push_back(static_cast<char>(written[i]));
      Seed("datetime", std::string(name) + "-" + std::to_string(index), bytes);
    }
    ++index;
  }
}

// The engine's records as it writes them, each value read back from the registry into the fuzzer's form:
// type, length of two bytes, bytes.
std::string StoredValues(const std::u16string& keyPath, std::initializer_list<const char16_t*> names) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) Fail("no engine key");
  std::string out;
  for (const char16_t* name : names) {
    BYTE data[4096];
    DWORD bytes = sizeof data, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, data, &bytes) != ERROR_SUCCESS) {
      out += std::string(3, '\0');
      continue;
    }
    out += static_cast<char>(type == REG_SZ ? 1 : type == REG_BINARY ? 2 : 3);
    out += static_cast<char>(bytes & 0xFF);
    out += static_cast<char>(bytes >> 8);
    out.append(reinterpret_cast<const char*>(data), bytes);
  }
  RegCloseKey(key);
  return out;
}

void EngineSettingsSeeds() {
  using namespace SourceControlNS;
  const std::u16string keyPath = u"Software\\Orvanta\\Fuzz", workspace = u"C:\\apps\\sales.qxw";
  const char16_t* settings[][2] = {{u"Type", u"Git"},           {u"Name", u"ann"},
                                   {u"ServerURL", u"https://s"}, {u"LocalPath", u"C:\\apps"},
                                   {u"Author", u"Ann"},          {u"email", u"ann@example.com"},
                                   {u"LogAllActivity", u"1"},    {u"LogFilePath", u"C:\\apps\\log.txt"},
                                   {u"AppenOverWrite", u"2"},    {u"Comments", u"1"},
                                   {u"RefreshRate", u"30"}};
  for (auto& setting : settings)
    if (!WriteRegInfoValue(setting[0], setting[1], workspace, HKEY_CURRENT_USER, keyPath, u"SourceControlVersion2"))
      Fail("cannot write a setting");
  std::string bytes = StoredValues(RegInfoKeyPath(keyPath, workspace, u"SourceControlVersion2"),
                                   {u"Type", u"Name", u"ServerURL", u"LocalPath", u"Author", u"email", u"LogAllActivity",
                                    u"LogFilePath", u"AppenOverWrite", u"Comments", u"RefreshRate"});
  auto svn = std::make_unique<SVN_USER_INFO>();
  SetUserInfoField(svn->fields[SVN_USER_INFO::kUrl], u"svn://server/login");
  SetUserInfoField(svn->fields[SVN_USER_INFO::kServerUrl], u"svn://server/connect");
  SetUserInfoField(svn->fields[SVN_USER_INFO::kRepository], u"sales");
  SetUserInfoField(svn->fields[SVN_USER_INFO::kUserName], u"ann");
  SetUserInfoField(svn->fields[SVN_USER_INFO::kPassword], u"Secret-Pa55");
  auto git = std::make_unique<GIT_USER_INFO>();
  SetUserInfoField(git->fields[GIT_USER_INFO::kUrl], u"https://server/sales.git");
  SetUserInfoField(git->fields[GIT_USER_INFO::kRepository], u"sales");
  SetUserInfoField(git->fields[GIT_USER_INFO::kUserName], u"bob");
  SetUserInfoField(git->fields[GIT_USER_INFO::kPassword], u"H1dden-W0rd");
  SetUserInfoField(git->fields[GIT_USER_INFO::kAuthor], u"Bob \u00C9mile");
  SetUserInfoField(git->fields[GIT_USER_INFO::kEmail], u"bob@example.com");
  if (!SaveSvnUserInfo(*svn) || !SaveGitUserInfo(*git)) Fail("cannot save credentials");
  bytes += StoredValues(CredentialKeyPath(kSystemSubversion), {u"name", u"pwd", u"url", u"rep", u"serverurl", u"key"});
  bytes += StoredValues(CredentialKeyPath(kSystemGit), {u"name", u"pwd", u"rep", u"author", u"email", u"url", u"key"});
  Seed("enginesettings", "protected", bytes);
}

// Reports of the Subversion library on the sample's files, and the URLs a Git workspace is connected with.
void ClientOutputSeeds(const std::string& workspace) {
  auto seed = [](const std::string& name, uint32_t action, uint8_t kind, const std::string& text) {
    std::string bytes(reinterpret_cast<const char*>(&action), 4);
    Seed("clientoutput", name, bytes + static_cast<char>(kind) + text);
  };
  seed("add", 0, 1, workspace + "\\app.qxl");
  seed("commit", 16, 2, workspace);
  seed("conflict", 80, 1, workspace + "\\50% done.srw");
  seed("url", 0x80, 0x80, "https://ann:Secret-Pa55@server:8443/sales.git");
  seed("scp", 0x80, 0x80, "git@server:team/sales.git");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: fuzz_seeds WORKSPACE FUZZ_FOLDER\n", stderr);
    return 2;
  }
  std::string workspace = fs::absolute(argv[1]).string();
  g_fuzz = fs::absolute(argv[2]).string();
  fuzz::Prepare();
  UrlSeeds();
  RegistrySeeds();
  ProfileSeeds();
  WorkspaceSeeds(workspace);
  KeyStoreSeeds(workspace);
  TextFileSeeds();
  PictureSeeds();
  MetadataSeeds(workspace);
  RtfSeeds();
  ExeProjectSeeds();
  SccServerSeeds();
  SccStatusSeeds();
  PainterLayoutSeeds();
  DateTimeSeeds();
  EngineSettingsSeeds();
  ClientOutputSeeds("S:");
  platform::MapDrive(u'S', workspace);
  HLIBRARY app = ShrLibraryOpen(nullptr, u"S:\\app.qxl", SHR_LIBRARY_READ, 0);
  HLIBRARY shared = ShrLibraryOpen(nullptr, u"S:\\shared.qxl", SHR_LIBRARY_READ, 0);
  if (!app || !shared) Fail("the sample libraries do not open");
  LibrarySeeds(shared);
  EntrySeeds(app, true);
  EntrySeeds(shared, false);
  ShrLibraryClose(app);
  ShrLibraryClose(shared);
  std::printf("seeds written to %s\n", g_fuzz.c_str());
  return 0;
}
