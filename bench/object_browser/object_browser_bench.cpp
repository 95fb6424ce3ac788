// object_browser_bench.cpp - the object Browser over 500 and 2,000 user objects of 20 members each (10
// functions with arguments, 5 events, 5 instance variables) in four libraries: opened on the User Object tab
// until every class shows, then each class selected with its Functions and Instance Variables open. The
// baseline is the same run's machine queries alone: the class names, each class found, its function indexes
// and members, its instance variables and their type names.
#include <benchmark/benchmark.h>

#include <automation.h>

#include "object_browser_support.h"
#include "ratio_reporter.h"

namespace {

using namespace bench::objects;

// Opens the Browser on the User Object tab and selects every class with its two headings open; false when a
// pane does not show what it should.
bool BrowseEveryClass(IdeContext* context, int64_t count) {
  if (PL_Browser(context, 0) != 1) return false;
  HWND dialog = context->windows->browser;
  HWND panes = automation::FindControlByClass(dialog, kMultiTreeClass);
  HWND left = qxlib::browser::LeftPane(panes), right = qxlib::browser::RightPane(panes);
  automation::SelectTab(automation::FindControl(dialog, 10039), kUserObjectTab);
  bool shown = TreeView_GetCount(left) == static_cast<UINT>(count);
  // Opened once, the headings stay open from class to class.
  PL_SetBrowserLeftFocus(left);
  for (const char16_t* text : {u"Functions", u"Instance Variables"}) {
    HTREEITEM heading = Heading(right, text);
    TreeView_SelectItem(right, heading);
    TreeView_Expand(right, heading, TVE_EXPAND);
  }
  PL_SetBrowserLeftFocus(left);
  for (HTREEITEM item = TreeView_GetRoot(left); item && shown; item = TreeView_GetNextSibling(left, item)) {
    TreeView_SelectItem(left, item);
    shown = ChildCount(right, Heading(right, u"Instance Variables")) == 5 &&
            ChildCount(right, Heading(right, u"Functions")) >= 10;
  }
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  automation::PumpMessages();
  return shown;
}

void Browser(benchmark::State& state) {
  IdeContext* context = OpenSize(state.range(0));
  // Browsed once untimed, as the machine was queried once when the workspace opened: the first opening in a
  // process runs the Browser's code for the first time, a cost the baseline's queries do not pay either.
  if (!BrowseEveryClass(context, state.range(0))) {
    state.SkipWithError("the Browser does not show every class");
    return;
  }
  bench::CountedTiming timing(state);
  for (auto _ : state)
    if (!BrowseEveryClass(context, state.range(0))) state.SkipWithError("the Browser does not show every class");
}


void Baseline(benchmark::State& state) {
  void* vm = TargetContext(OpenSize(state.range(0)))->vm;
  for (auto _ : state)
    if (!QueryEveryClass(vm, state.range(0))) state.SkipWithError("the machine does not answer for every class");
}

BENCHMARK(Browser)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Baseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter({{"Browser/500/iterations:3", "Baseline/500/iterations:3", 3.0},
                                 {"Browser/2000/iterations:3", "Baseline/2000/iterations:3", 3.0},
                                 {"Browser/2000/iterations:3", "Browser/500/iterations:3", 4.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
