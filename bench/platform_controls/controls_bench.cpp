// Filling the large controls the browsers fill: a sorted list box, a tree view (appended and sorted inserts) and
// a list view, and sorting a list view through a callback; walking every row of a filled tree by selecting, by
// hit tests and by the arrow keys. Each should grow as n log n, never n squared. Sorting 100,000 names in the
// linguistic order reports its time against the order the layer used before it followed the Unicode collation.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Labels in a scrambled order, the same for every run.
std::vector<std::u16string> Labels(int count) {
  std::vector<std::u16string> labels;
  labels.reserve(static_cast<size_t>(count));
  // The fixed seed makes the order repeatable, and unsigned arithmetic wraps at 32 bits by
  // definition. The index at the end of each label keeps labels distinct even if two seeds were
  // equal.
  uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    labels.push_back(text::Format(u"w_%08x_%d", seed, i));
  }
  return labels;
}

// A popup needs no parent window, and without WS_VISIBLE it stays hidden. The caller owns the
// window and must destroy it.
HWND Create(const char16_t* className, DWORD style) {
  return CreateWindowExW(0, className, u"", WS_POPUP | style, 0, 0, 400, 600, nullptr, nullptr, nullptr, nullptr);
}

// Keeps the teardown of a filled control out of the measured time. Call it inside the benchmark
// loop with the timer running, since it pauses and then resumes that timer.
void Destroy(benchmark::State& state, HWND window) {
  state.PauseTiming();
  DestroyWindow(window);
  state.ResumeTiming();
}

void SortedListBox(benchmark::State& state) {
  auto labels = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HWND list = Create(u"ListBox", LBS_SORT | LBS_HASSTRINGS);
    for (const auto& label : labels) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    benchmark::DoNotOptimize(SendMessageW(list, LB_GETCOUNT, 0, 0));
    Destroy(state, list);
  }
  state.SetComplexityN(state.range(0));
}

// insertAfter applies to the rows under the root only; the root itself is always appended.
// TVI_LAST puts each row at the end, while TVI_SORT makes the tree find its place among the
// siblings already there.
void TreeView(benchmark::State& state, HTREEITEM insertAfter) {
  auto labels = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HWND tree = Create(WC_TREEVIEWW, TVS_HASBUTTONS);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    insert.item.pszText = const_cast<LPWSTR>(u"Workspace");
    // Declares children before any exist; the rows below reuse the same struct with 0, as leaves.
    insert.item.cChildren = 1;
    HTREEITEM root = TreeView_InsertItem(tree, &insert);
    insert.hParent = root;
    insert.hInsertAfter = insertAfter;
    insert.item.cChildren = 0;
    for (const auto& label : labels) {
      insert.item.pszText = const_cast<LPWSTR>(label.c_str());
      TreeView_InsertItem(tree, &insert);
    }
    // Expanding comes after the inserts, so the rows go into a collapsed parent and the cost of
    // opening it once is part of the measured time.
    TreeView_Expand(tree, root, TVE_EXPAND);
    benchmark::DoNotOptimize(TreeView_GetCount(tree));
    Destroy(state, tree);
  }
  state.SetComplexityN(state.range(0));
}

// BENCHMARK registers functions that take only the state, so each insert order gets a wrapper of
// its own.
void TreeViewAppended(benchmark::State& state) { TreeView(state, TVI_LAST); }
void TreeViewSorted(benchmark::State& state) { TreeView(state, TVI_SORT); }

HWND FilledListView(const std::vector<std::u16string>& labels) {
  HWND list = Create(WC_LISTVIEWW, LVS_REPORT);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<LPWSTR>(u"Name");
  column.cx = 200;
  ListView_InsertColumn(list, 0, &column);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  for (size_t i = 0; i < labels.size(); ++i) {
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<LPWSTR>(labels[i].c_str());
    // The row's data is its index in labels, not its position on screen, so it still identifies
    // the text once sorting has moved the row. CompareLabels depends on this.
    item.lParam = static_cast<LPARAM>(i);
    ListView_InsertItem(list, &item);
  }
  return list;
}

void ListViewInsert(benchmark::State& state) {
  auto labels = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HWND list = FilledListView(labels);
    benchmark::DoNotOptimize(ListView_GetItemCount(list));
    Destroy(state, list);
  }
  state.SetComplexityN(state.range(0));
}

// The browsers' sort: by the text behind each row's data.
const std::vector<std::u16string>* g_sortLabels = nullptr;

// Receives the lParam values of two rows and looks both up in g_sortLabels, which must point to
// the vector the list was filled from for as long as the sort runs.
int CALLBACK CompareLabels(LPARAM first, LPARAM second, LPARAM) {
  return lstrcmpiW((*g_sortLabels)[static_cast<size_t>(first)].c_str(),
                   (*g_sortLabels)[static_cast<size_t>(second)].c_str());
}

void ListViewSortByCallback(benchmark::State& state) {
  auto labels = Labels(static_cast<int>(state.range(0)));
  // Points at a local vector, so the pointer is cleared again before the function returns.
  g_sortLabels = &labels;
  for (auto _ : state) {
    // Each iteration sorts a freshly filled list, because a second sort of the same list would
    // start from sorted rows. Filling is not timed, and the timer must run again before Destroy
    // pauses it.
    state.PauseTiming();
    HWND list = FilledListView(labels);
    state.ResumeTiming();
    ListView_SortItems(list, CompareLabels, 0);
    Destroy(state, list);
  }
  g_sortLabels = nullptr;
  state.SetComplexityN(state.range(0));
}

// A tree with n visible rows: folders of 100 items each, every folder expanded. Returns the items in row order.
std::vector<HTREEITEM> FillExpandedTree(HWND tree, int rows) {
  auto labels = Labels(rows);
  std::vector<HTREEITEM> order;
  order.reserve(labels.size());
  TVINSERTSTRUCTW insert{};
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  HTREEITEM folder = nullptr;
  for (int i = 0; i < rows; ++i) {
    // A folder and its 100 items make a period of 101: row 0 is a folder, rows 1 to 100 are its
    // items, row 101 is the next folder. Row 0 therefore sets folder before any item needs it.
    // With 10,000 rows the last one, 9,999 = 99 x 101, is a folder without items.
    bool isFolder = i % 101 == 0;
    insert.hParent = isFolder ? TVI_ROOT : folder;
    insert.item.pszText = const_cast<LPWSTR>(labels[static_cast<size_t>(i)].c_str());
    HTREEITEM item = TreeView_InsertItem(tree, &insert);
    // Insertion order equals row order because everything is appended and every folder ends up
    // expanded.
    order.push_back(item);
    if (isFolder) folder = item;
  }
  for (int i = 0; i < rows; i += 101) TreeView_Expand(tree, order[static_cast<size_t>(i)], TVE_EXPAND);
  return order;
}

enum class TreeWalk { Select, HitTest, ArrowKeys };

// The tree is built once, before the loop, so only the walk is timed. It is destroyed after the
// loop with a plain DestroyWindow, as the timer has already stopped there.
void WalkTree(benchmark::State& state, TreeWalk walk) {
  int rows = static_cast<int>(state.range(0));
  HWND tree = Create(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  auto order = FillExpandedTree(tree, rows);
  for (auto _ : state) {
    // Every iteration starts from the first row; the arrow keys rely on it to end exactly on the
    // last.
    TreeView_SelectItem(tree, order.front());
    if (walk == TreeWalk::Select) {
      for (HTREEITEM item : order) TreeView_SelectItem(tree, item);
    } else if (walk == TreeWalk::HitTest) {
      // What a click does first: where is the item, and which item is at that point.
      for (HTREEITEM item : order) {
        RECT rect{};
        // Hit tests use client coordinates, so the row must be scrolled into view before its
        // rectangle is read. TRUE asks for the rectangle of the text alone, and one pixel in from
        // its corner lies on the label.
        TreeView_EnsureVisible(tree, item);
        TreeView_GetItemRect(tree, item, &rect, TRUE);
        TVHITTESTINFO hit{{rect.left + 1, rect.top + 1}, 0, nullptr};
        if (TreeView_HitTest(tree, &hit) != item) state.SkipWithError("the hit test missed the item");
      }
    } else {
      // Starts at 1 because the first row is already selected: 10,000 rows take 9,999 key presses.
      for (int i = 1; i < rows; ++i) SendMessageW(tree, WM_KEYDOWN, VK_DOWN, 0);
      if (TreeView_GetSelection(tree) != order.back()) state.SkipWithError("the keys did not reach the last row");
    }
  }
  DestroyWindow(tree);
  state.SetComplexityN(rows);
}

void TreeSelectEveryRow(benchmark::State& state) { WalkTree(state, TreeWalk::Select); }
void TreeHitTestEveryRow(benchmark::State& state) { WalkTree(state, TreeWalk::HitTest); }
void TreeArrowDownEveryRow(benchmark::State& state) { WalkTree(state, TreeWalk::ArrowKeys); }

// The baseline: the order before the Unicode collation, a class (symbol, digit, letter) and then the upper-case
// code point of each character.
int BaselineSortClass(char16_t c) {
  // Returns 1 for symbols, 2 for digits and 3 for letters, which is also their sort order. ASCII
  // is decided by ranges; beyond it, the answer comes from the C locale's character classes.
  if (c >= u'0' && c <= u'9') return 2;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return 3;
  if (c < 0x80) return 1;
  return std::iswalpha(static_cast<wint_t>(c)) ? 3 : std::iswdigit(static_cast<wint_t>(c)) ? 2 : 1;
}

// The first pair that differs in class or in upper-case form decides. "w_1" sorts before "wa"
// because '_' is class 1 and 'a' class 3, although '_' has a higher code point than 'A'. Names
// that differ only in case compare equal, and a name that is a prefix of another comes first.
int BaselineCompareNoCase(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x == y) continue;
    int cx = BaselineSortClass(x), cy = BaselineSortClass(y);
    if (cx != cy) return cx < cy ? -1 : 1;
    char16_t ux = text::ToUpper(x), uy = text::ToUpper(y);
    if (ux != uy) return ux < uy ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Names as libraries hold them: prefixes, words, underscores, a few hyphens and accented letters, mixed case.
std::vector<std::u16string> EntryNames(int count) {
  static const char16_t* const kPrefixes[] = {u"w_", u"d_", u"f_", u"n_", u"uo_", u"m_", u"s_", u"W_", u"D_"};
  static const char16_t* const kWords[] = {u"customer", u"order", u"Invoice", u"main", u"list", u"détail",
                                           u"report", u"pre-view", u"search", u"Élément", u"print", u"o'brien",
                                           u"total", u"select", u"update", u"Export", u"frame", u"tab"};
  std::vector<std::u16string> names;
  names.reserve(static_cast<size_t>(count));
  uint32_t seed = 777;
  // Each draw advances the shared seed, so the order of the calls below determines the names. A
  // result looks like "w_order_list513"; duplicates are possible and are kept.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < count; ++i) {
    std::u16string name = kPrefixes[next() % std::size(kPrefixes)];
    name += kWords[next() % std::size(kWords)];
    name += u'_';
    name += kWords[next() % std::size(kWords)];
    name += text::Format(u"%u", next() % 1000);
    names.push_back(std::move(name));
  }
  return names;
}

// Times both orders itself, on the same names in the same iteration. The benchmark's own time
// covers the copy and the linguistic sort, while the baseline sort runs with the timer paused.
void SortNames(benchmark::State& state) {
  auto names = EntryNames(static_cast<int>(state.range(0)));
  double linguistic = 0, baseline = 0;
  for (auto _ : state) {
    auto sorted = names;
    auto start = std::chrono::steady_clock::now();
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    linguistic += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    // Restores the unsorted names; otherwise the baseline would be given input that is already
    // nearly in order.
    sorted = names;
    start = std::chrono::steady_clock::now();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return BaselineCompareNoCase(a, b) < 0; });
    baseline += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  // Both sums cover the same iterations, so their number cancels out: 300 ms against 200 ms gives
  // 1.5.
  state.counters["vs_before"] = linguistic / baseline;  // must stay within 2
}

// The n log n fit across the three sizes takes its n from SetComplexityN, so a benchmark
// registered with Sizes has to call it.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

BENCHMARK(SortedListBox)->Apply(Sizes);
BENCHMARK(TreeViewAppended)->Apply(Sizes);
BENCHMARK(TreeViewSorted)->Apply(Sizes);
BENCHMARK(ListViewInsert)->Apply(Sizes);
BENCHMARK(ListViewSortByCallback)->Apply(Sizes);
BENCHMARK(TreeSelectEveryRow)->Apply(Sizes);
BENCHMARK(TreeHitTestEveryRow)->Apply(Sizes);
BENCHMARK(TreeArrowDownEveryRow)->Apply(Sizes);
// Runs at one size, without a growth fit, since its result is the ratio of the two orders.
BENCHMARK(SortNames)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Stays outside the unnamed namespace, because the main it defines must be the program's global
// entry point.
BENCHMARK_MAIN();
