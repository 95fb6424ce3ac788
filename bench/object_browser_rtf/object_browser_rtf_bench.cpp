// object_browser_rtf_bench.cpp - the object Browser's document of its panes over 500 and 2,000 user objects:
// the User Object tab listing every class, the first class selected with all its headings open; "Document..."
// builds the rich-text document, "Export RTF..." writes it to a file. The baseline is the same run's exported
// bytes written with plain file I/O.
#include <automation.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "object_browser_support.h"
#include "ratio_reporter.h"

namespace {

using namespace bench::objects;

constexpr int kDocumentCommand = 20051;  // the panes' menu
constexpr char16_t kExportPath[] = u"B:\\browser.rtf";

std::filesystem::path ExportedFile() { return Setup().folder / "browser.rtf"; }

// Answers the document view by exporting and closing it, and its file dialog with the export's path.
void AnswerTheView() {
  static bool answering = false;
  if (answering) return;
  answering = true;
  automation::AddModalHandler([](const automation::Modal& modal) {
    if (modal.kind == automation::ModalKind::FileDialog && modal.caption.find(u"Rich Text Browser Export") == 0)
      return automation::ChooseFiles(modal.window, {kExportPath});
    if (modal.kind != automation::ModalKind::Dialog || modal.caption != u"Document...") return false;
    automation::ClickButton(modal.window, u"Export RTF...");
    automation::ClickButton(modal.window, u"&Close");
    return true;
  });
  automation::SetUnexpectedModalHandler([](const automation::Modal& modal, std::u16string_view why) {
    std::fprintf(stderr, "%s \"%s\": %s\n", automation::KindName(modal.kind), text::ToUtf8(modal.caption).c_str(),
                 text::ToUtf8(std::u16string(why)).c_str());
    std::exit(1);
  });
}

// The Browser on the User Object tab, the first class selected and each of its headings open; null when the
// list does not show every class.
HWND OpenBrowser(IdeContext* context, int64_t count) {
  if (PL_Browser(context, 0) != 1) return nullptr;
  HWND dialog = context->windows->browser;
  HWND panes = automation::FindControlByClass(dialog, kMultiTreeClass);
  HWND left = qxlib::browser::LeftPane(panes), right = qxlib::browser::RightPane(panes);
  automation::SelectTab(automation::FindControl(dialog, 10039), kUserObjectTab);
  if (TreeView_GetCount(left) != static_cast<UINT>(count)) {
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    automation::PumpMessages();
    return nullptr;
  }
  PL_SetBrowserLeftFocus(left);
  TreeView_SelectItem(left, TreeView_GetRoot(left));
  for (HTREEITEM heading = TreeView_GetRoot(right); heading; heading = TreeView_GetNextSibling(right, heading)) {
    TreeView_SelectItem(right, heading);
    TreeView_Expand(right, heading, TVE_EXPAND);
  }
  PL_SetBrowserLeftFocus(left);
  automation::PumpMessages();
  return dialog;
}

void CloseBrowser(HWND dialog) {
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  automation::PumpMessages();
}

// "Document..." from the class list's menu; the view exports and closes.
void DocumentAndExport(HWND dialog) {
  HWND left = qxlib::browser::LeftPane(automation::FindControlByClass(dialog, kMultiTreeClass));
  NMHDR notice{left, static_cast<UINT_PTR>(kDocumentCommand), static_cast<UINT>(MTN_MENUCOMMAND)};
  SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  automation::PumpMessages();
}

std::string ReadExport() {
  std::ifstream in(ExportedFile(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The export of that size, once per run; empty when it does not hold the whole list and the open class.
std::map<int64_t, std::string> &Exports() {
  static std::map<int64_t, std::string> exports;
  return exports;
}

bool Keep(int64_t count, std::string bytes) {
  std::string last = text::ToUtf8(bench::Numbered("u_object_%05lld", count - 1));
  bool whole = bytes.starts_with("{\\rtf1") && bytes.find(" " + last + " ") != std::string::npos &&
               bytes.find("of_function10") != std::string::npos && bytes.find("il_value5") != std::string::npos;
  Exports()[count] = whole ? std::move(bytes) : std::string();
  return whole;
}

void Browser(benchmark::State& state) {
  AnswerTheView();
  HWND dialog = OpenBrowser(OpenSize(state.range(0)), state.range(0));
  if (!dialog) {
    state.SkipWithError("the Browser does not list every class");
    return;
  }
  // One view untimed first, as the baseline's first writes fall in the runs that only size its loop: the
  // process's first large write and first file dialog cost milliseconds on either side.
  std::filesystem::remove(ExportedFile());
  DocumentAndExport(dialog);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    std::filesystem::remove(ExportedFile());
    timing.ResumeTiming();
    DocumentAndExport(dialog);
  }
  CloseBrowser(dialog);
  if (!Keep(state.range(0), ReadExport())) state.SkipWithError("the export does not hold what the Browser shows");
}

void Baseline(benchmark::State& state) {
  int64_t count = state.range(0);
  if (!Exports().contains(count)) {
    AnswerTheView();
    HWND dialog = OpenBrowser(OpenSize(count), count);
    if (dialog) {
      std::filesystem::remove(ExportedFile());
      DocumentAndExport(dialog);
      CloseBrowser(dialog);
    }
    Keep(count, ReadExport());
  }
  const std::string& bytes = Exports()[count];
  if (bytes.empty()) {
    state.SkipWithError("no export to write again");
    return;
  }
  std::string path = (Setup().folder / "baseline.rtf").string();
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    bool wrote = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file) wrote = std::fclose(file) == 0 && wrote;
    if (!wrote) state.SkipWithError("the plain write failed");
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(Browser)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Baseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter({{"Browser/500/iterations:5", "Baseline/500", 5.0},
                                 {"Browser/2000/iterations:5", "Baseline/2000", 5.0},
                                 {"Browser/2000/iterations:5", "Browser/500/iterations:5", 4.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
