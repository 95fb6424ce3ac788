// vexa_refresh_bench - RefreshTarget of an open-library-API session (REFRESH ALL, IMPORT ONLY) over a target
// of 500 and 2,000 function objects under source control on the folder-server provider, beside
// PL_UtilImportAndRebuild of the same import list called directly, in the same run: within 1.5 times of it,
// and at most 4.5 times from 500 to 2,000 objects.
//
// The session builds its import list from the library's map file, asks the provider for the objects'
// states, imports and rebuilds, and records the versions in the library; the direct call only imports and
// rebuilds. Both import into the same library, so each run replaces what the one before stored (one refresh
// before the timing makes the entries).
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxshr190/key_store.h>
#include <windows.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "framework/holders/interface_ptr.h"
#include "ratio_reporter.h"
#include "scc/vexa_session.h"
#include "scc_bench_projects.h"
#include "vexa_host.h"

namespace {

const int kSizes[] = {500, 2000};
constexpr LONG kIncremental = 1;  // the refresh's kind and the direct call's rebuild code alike

struct Target {
  std::u16string folder;  // B:\t<objects>
  std::u16string library;
  VexaConnectInfo info{};
  scctest::VexaOwner* owner = nullptr;
  IQX_VexaSourceControl* session = nullptr;
  std::vector<ImportItem> items;
  std::deque<std::u16string> texts;
  ShrList* list = nullptr;
};

std::filesystem::path g_folder;
Target g_targets[2];

void Copy(WCHAR* field, size_t capacity, std::u16string_view value) {
  size_t length = 0;
  for (; length < value.size() && length + 1 < capacity; ++length) field[length] = value[length];
  field[length] = 0;
}

bool WriteExport(const std::u16string& path, const std::u16string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = ShrFileWriteText(nullptr, file, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                  SHR_ENCODING_UNICODE_LE) != 0;
  CloseHandle(file);
  return written;
}

std::u16string FunctionName(int i) { return u"f_bench_" + text::FromUtf8(std::to_string(i)); }

std::u16string FunctionSource(const std::u16string& name) {
  return u"$QXExportHeader$" + name + u".srf\r\n$QXExportComments$a function of the benchmark\r\n"
         u"global type " + name + u" from globalfunction\r\nend type\r\n\r\nforward prototypes\r\n"
         u"global function long " + name + u" (long al_value)\r\nend prototypes\r\n\r\n"
         u"global function long " + name + u" (long al_value)\r\nlong ll_twice\r\nll_twice = al_value * 2\r\n"
         u"return ll_twice + 1\r\nend function\r\n";
}

// The target's folder: the functions' export files, under control, listed in the library's map file; the
// target file, the application's source and the empty library.
bool MakeTarget(int objects, Target& target) {
  const std::string project = "t" + std::to_string(objects);
  target.folder = u"B:\\" + text::FromUtf8(project);
  target.library = target.folder + u"\\lib.qxl";
  std::filesystem::create_directories(g_folder / project);
  if (ShrLibraryCreate(nullptr, target.library.c_str(), u"bench") != 0) return false;
  std::string targetText = "appname \"benchapp\";\r\napplib \"lib.qxl\";\r\nliblist \"lib.qxl\";\r\n";
  HANDLE file = CreateFileW((target.folder + u"\\app.qxt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE) return false;
  WriteFile(file, targetText.data(), static_cast<DWORD>(targetText.size()), &written, nullptr);
  CloseHandle(file);
  if (!WriteExport(target.folder + u"\\benchapp.sra",
                   u"$QXExportHeader$benchapp.sra\r\n$QXExportComments$the benchmark's application\r\n"
                   u"forward\r\nglobal type benchapp from application\r\nend type\r\nend forward\r\n\r\n"
                   u"global type benchapp from application\r\nend type\r\nglobal benchapp benchapp\r\n"))
    return false;

  InterfacePtr<IShrKeyStore> root, section, libraries;
  if (FAILED(ShrKeyStoreOpen((target.folder + u"\\lib.qxg").c_str(), 0x20006, root.Out())) ||
      FAILED(root->CreateSubKey(u"Objects", 0x2001F, section.Out())) ||
      FAILED(root->CreateSubKey(u"Libraries", 0x2001F, libraries.Out())) || FAILED(libraries->SetValue(u"lib.qxl", u"")))
    return false;
  std::vector<std::string> names;
  for (int i = 0; i < objects; ++i) {
    std::u16string name = FunctionName(i) + u".srf";
    std::u16string path = target.folder + u"\\" + name;
    if (!WriteExport(path, FunctionSource(FunctionName(i))) || FAILED(section->SetValue(name.c_str(), u"lib.qxl")))
      return false;
    names.push_back(text::ToAnsi(path));
    ImportItem item{};
    item.entryName = target.texts.emplace_back(name).data();
    item.libraryPath = target.texts.emplace_back(text::ToLower(target.library)).data();
    item.filePath = target.texts.emplace_back(text::ToLower(path)).data();
    item.flags = kImportItemSelected;
    target.items.push_back(item);
  }
  section.Reset();
  libraries.Reset();
  root.Reset();

  // The objects under control, as alice's are after she added them.
  LPVOID context = nullptr;
  char provider[32], label[32];
  LONG caps = 0, a = 0, b = 0;
  if (SccInitialize(&context, nullptr, "bench", provider, &caps, label, &a, &b) != SCC_OK) return false;
  std::string user = "bench", projectName = project, aux = "B:\\server", local = text::ToAnsi(target.folder);
  user.resize(66);
  projectName.resize(261);
  aux.resize(261);
  bool added = SccOpenProject(context, nullptr, user.data(), projectName.data(), local.c_str(), aux.data(), nullptr,
                              nullptr, SCC_OP_CREATEIFNEW) == SCC_OK;
  for (size_t done = 0; added && done < names.size(); done += 100) {
    std::vector<LPCSTR> pointers;
    for (size_t i = done; i < std::min(names.size(), done + 100); ++i) pointers.push_back(names[i].c_str());
    std::vector<LONG> flags(pointers.size(), 0);
    added = SccAdd(context, nullptr, static_cast<LONG>(pointers.size()), pointers.data(), "bench", flags.data(),
                   nullptr) == SCC_OK;
  }
  SccUninitialize(context);
  if (!added) return false;

  // The session, as the open library API makes, connects and points it at the target.
  target.owner = scctest::VexaOwner::Create();
  if (!target.owner) return false;
  Copy(target.info.providerName, 32, u"Bench");
  Copy(target.info.userId, 32, u"bench");
  Copy(target.info.project, kVexaPathCapacity, text::FromUtf8(project));
  Copy(target.info.localProjectPath, kVexaPathCapacity, target.folder);
  Copy(target.info.auxProjectPath, kVexaPathCapacity, u"B:\\server");
  if (QX_CreateVexaSourceControlExUsingInfo(target.owner, &target.info, &target.session) != S_OK ||
      target.session->Connect() != 0)
    return false;
  InterfacePtr<IStringObject> path;
  ShrStringCreate((target.folder + u"\\app.qxt").c_str(), path.Out());
  IEnumObjects* enumerator = nullptr;
  HRESULT set = target.session->SetTarget(path.Get(), kVexaRefreshAll | kVexaImportOnly, &enumerator);
  if (enumerator) enumerator->Release();
  if (set != 0) return false;

  target.list = ShrListCreate(target.owner->Context()->pool, 0);
  for (ImportItem& item : target.items) ShrListAppend(target.list, &item);
  // The first import makes every entry; the timed runs of both sides replace them.
  return target.session->RefreshTarget(kIncremental) == 0;
}

bool Prepare() {
  if (!bench::PrepareSccBenchServer("vexa-refresh-bench-", &g_folder)) return false;
  if (!bench::RegisterProviderBesideProgram(u"Bench")) return false;
  for (int index : {0, 1})
    if (!MakeTarget(kSizes[index], g_targets[index])) return false;
  return true;
}

void Refresh(benchmark::State& state) {
  Target& target = g_targets[state.range(0)];
  bench::CountedTiming timing(state);
  for (auto _ : state)
    if (target.session->RefreshTarget(kIncremental) != 0) state.SkipWithError("the refresh failed");
}

void DirectImport(benchmark::State& state) {
  Target& target = g_targets[state.range(0)];
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    for (ImportItem& item : target.items) item.statusMessage = 0;
    timing.ResumeTiming();
    if (PL_UtilImportAndRebuild(target.owner->Context(), nullptr, nullptr, static_cast<LONG>(target.items.size()),
                                target.list, kIncremental) != 1)
      state.SkipWithError("the import failed");
  }
}

void End() {
  for (Target& target : g_targets) {
    if (target.session) {
      target.session->Close();
      target.session->Release();
    }
    if (target.owner) target.owner->Release();
    target = Target{};
  }
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bool prepared = Prepare();
  if (prepared) bench::RegisterSccBenchRuns({{"Refresh/", Refresh}, {"DirectImport/", DirectImport}}, kSizes);
  bench::RatioReporter reporter({
      {"Refresh/500/0/repeats:5", "DirectImport/500/0/repeats:5", 1.5},
      {"Refresh/2000/1/repeats:5", "DirectImport/2000/1/repeats:5", 1.5},
      {"Refresh/2000/1/repeats:5", "Refresh/500/0/repeats:5", 4.5},
      {"DirectImport/2000/1/repeats:5", "DirectImport/500/0/repeats:5", 0},
  });
  if (prepared) benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = prepared && reporter.PrintRatios();
  End();
  benchmark::Shutdown();
  if (!prepared) std::fprintf(stderr, "cannot prepare the targets\n");
  return met ? 0 : 2;
}
