// Filling a list browser with a folder's members, refreshing it with every row selected, and sorting its rows
// by each of six columns (text, number, date). All should grow as n log n, never n squared: compare the times
// at 5,000 and 20,000 rows (at most 5 times as long).
#include <benchmark/benchmark.h>
#include <qxhost/host.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/list/list_browser.h"
#include "framework/list/list_sort_key.h"
#include "growth_reporter.h"
#include "list_test_provider.h"

namespace {

constexpr WCHAR kLayout[] =
    u"Name,string,a,Label,Size,numeric,a,Size,Type,string,a,Type,Modified,date,a,Modification Date,"
    u"Attributes,string,a,Attributes,Comment,string,a,Comment,";

// A host, a window and a list browser with six columns over a folder of n files in a scrambled order.
class Fixture {
 public:
  explicit Fixture(int rows) : m_host(qxhost::IdeHost::Create()) {
    m_parent = CreateWindowExW(0, u"Static", u"Painter", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
    void* out = nullptr;
    PL_CreateListBrowser(m_host->Services(), IID_IUB_Browser, m_parent, 1, &out);
    m_browser = static_cast<CUB_ListBrowser*>(static_cast<IUB_Browser*>(out));
    StringObjectPtr layout(kLayout);
    m_browser->ApplyColumnLayout(layout.Get());

    m_folder = listtest::MakeItem(Services(), u"file://T:\\data?type=Folders", u"data", u"Folders");
    auto files = listtest::MakeGroup(Services(), u"file://T:\\data?type=Files", u"Files");
    uint32_t seed = 12345;
    for (int i = 0; i < rows; ++i) {
      seed = seed * 1664525u + 1013904223u;
      std::u16string name = text::Format(u"w_%08x_%d.txt", seed, i);
      auto file = listtest::MakeFile(Services(), u"T:\\data", name);
      file->Set(u"Size", text::Format(u"%u", seed % 100000))
          .Set(u"Modification Date", text::Format(u"20%02u-%02u-%02u %02u:%02u:%02u", seed % 30, seed % 12 + 1,
                                                  seed % 28 + 1, seed % 24, seed % 60, (seed >> 8) % 60))
          .Set(u"Attributes", (seed & 1) ? u"R" : u"")
          .Set(u"Comment", text::Format(u"comment %u", seed >> 12));
      if (i % 7 == 0) file->Set(u"Type", u"Library");
      files->Add(file.Get());
    }
    m_folder->AddGroup(files.Get());
  }
  ~Fixture() {
    HWND window = m_browser->Window();
    m_browser->Close();
    DestroyWindow(window);
    m_folder.Reset();
    DestroyWindow(m_parent);
  }

  IQX_ServiceContainer* Services() { return m_host->Services(); }
  CUB_ListBrowser* Browser() { return m_browser; }
  IUB_ProviderItem* Folder() { return m_folder.Get(); }
  int Rows() { return static_cast<int>(SendMessageW(m_browser->GetControlWindow(), LVM_GETITEMCOUNT, 0, 0)); }
  // Whether every row is selected and each row is in order with the next on the column sorted on.
  bool AllSelectedAndSorted() {
    const CUB_ListBrowserColumn* column = m_browser->FindColumn(m_browser->SortColumnIndex());
    if (!column) return false;
    int rows = Rows();
    for (int row = 0; row < rows; ++row) {
      CUB_ListBrowserItem* record = m_browser->RecordAt(row);
      if (!record || !record->IsSelected()) return false;
      if (row + 1 < rows &&
          UBListViewCompareFunction(reinterpret_cast<LPARAM>(record), reinterpret_cast<LPARAM>(m_browser->RecordAt(row + 1)),
                                    reinterpret_cast<LPARAM>(column)) > 0)
        return false;
    }
    return true;
  }

 private:
  std::unique_ptr<qxhost::IdeHost> m_host;
  HWND m_parent = nullptr;
  CUB_ListBrowser* m_browser = nullptr;
  InterfacePtr<listtest::Item> m_folder;
};

// Listing the folder afresh: every member read, inserted, and sorted on the first column.
void FillList(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  fixture.Browser()->OpenRoot(fixture.Folder());
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    fixture.Browser()->Refresh(0);
    benchmark::DoNotOptimize(fixture.Rows());
  }
  state.SetComplexityN(state.range(0));
}

// A refresh with every row selected: the members are read again, sorted, and each row selected again.
void RefreshAllSelected(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  Fixture fixture(rows);
  fixture.Browser()->OpenRoot(fixture.Folder());
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    fixture.Browser()->SelectAll();
    timing.ResumeTiming();
    fixture.Browser()->Refresh(0);
    timing.PauseTiming();
    if (fixture.Rows() != rows || !fixture.AllSelectedAndSorted())
      state.SkipWithError("the rows are not all there, selected and sorted after the refresh");
    timing.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// One full sort on a column, as a header click does: the states alternate between ascending and descending.
void SortByColumn(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  fixture.Browser()->OpenRoot(fixture.Folder());
  LONG column = static_cast<LONG>(state.range(1));
  bool descending = false;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    descending = !descending;
    std::u16string info = text::Format(u"%d,%s,", column, descending ? u"d" : u"a");
    fixture.Browser()->ApplySortingInfo(info.c_str());
    benchmark::DoNotOptimize(fixture.Rows());
  }
  state.SetComplexityN(state.range(0));
}

// Each size repeated, the medians compared.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(20000)->Repetitions(browserbench::kRepetitions)->ReportAggregatesOnly(true);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

}  // namespace

BENCHMARK(FillList)->Apply(Sizes);
BENCHMARK(RefreshAllSelected)->Apply(Sizes);
BENCHMARK(SortByColumn)
    ->ArgsProduct({{5000, 20000}, {0, 1, 2, 3, 4, 5}})
    ->ArgNames({"rows", "column"})
    ->Repetitions(browserbench::kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return browserbench::RunWithGrowth(argc, argv); }
