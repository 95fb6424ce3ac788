// file_provider_bench.cpp - the "Files" node of a folder opened in the list browser until every row shows,
// next to FindFirstFileW/FindNextFileW over the same folder reading name, size, times and attributes. The
// cost per file must stay constant: 10,000 files within 4.5 times the time of 2,500.
//
// Each folder is made once per run in ORVANTA_BENCH_DIR (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "list_bench_support.h"
#include "providers/file_items.h"
#include "ratio_reporter.h"

namespace {

std::filesystem::path BenchFolder() { return bench::BenchFolder("file_provider_bench"); }

// The folder of n files of a few kinds, each with a little text.
std::u16string FileFolder(int files) {
  static std::map<int, std::u16string> made;
  if (auto found = made.find(files); found != made.end()) return found->second;
  const std::string name = "files" + std::to_string(files);
  const std::filesystem::path folder = BenchFolder() / name;
  std::filesystem::create_directories(folder);
  const char* extensions[] = {".txt", ".sr", ".log", ".jsp"};
  for (int i = 0; i < files; ++i) {
    std::ofstream out(folder / ("file" + std::to_string((i * 7919) % files) + extensions[i % 4]));
    out << "line " << i << "\n";
  }
  made[files] = u"B:\\" + text::FromUtf8(name);
  return made[files];
}

// A list browser whose host's "file" URLs reach this program's provider.
class ListFixture : public bench::ListFixture {
 public:
  ListFixture() {
    InterfacePtr<IQX_ConfigurationRegistry> registry;
    Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
    registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
  }
};

// The folder opened in the list, read afresh: its "Files" node lists the folder, each file item is made and
// shown as a row.
void FilesNodeInList(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::u16string folder = FileFolder(files);
  ListFixture fixture;
  const std::u16string url = u"file://" + folder + u"?type=Folders";
  InterfacePtr<IUB_ProviderItem> item;
  FP_CreateFolderItem(fixture.Services(), url.c_str(), IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out()));
  fixture.Browser()->OpenRoot(item.Get());
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    fixture.Browser()->Refresh(0);
    if (fixture.Rows() != files)
      state.SkipWithError(("not every file shows: " + std::to_string(fixture.Rows())).c_str());
  }
  state.SetComplexityN(files);
}

struct FoundFile {
  std::u16string name;
  ULONGLONG size;
  FILETIME written;
  DWORD attributes;
};

// The platform's own walk of the same folder.
void FindFiles(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::u16string pattern = FileFolder(files) + u"\\*.*";
  for (auto _ : state) {
    std::vector<FoundFile> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        found.push_back({data.cFileName, (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                         data.ftLastWriteTime, data.dwFileAttributes});
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    if (found.size() != static_cast<size_t>(files)) state.SkipWithError("not every file found");
  }
}

}  // namespace

BENCHMARK(FilesNodeInList)->Name("FilesNode")->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindFiles)->Name("FindFiles")->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter({
      {"FilesNode/10000", "FindFiles/10000", 0},
      {"FilesNode/2500", "FindFiles/2500", 0},
      {"FilesNode/10000", "FilesNode/2500", 4.5},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return met ? 0 : 2;
}
