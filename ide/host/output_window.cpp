// output_window.cpp - output windows keep their lines per tab; the program also prints them.
#include "output_window.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace qxhost {
namespace {

// Holds no lines itself: everything lives in the shared store under the window's name, so several
// objects for one name show the same tabs. Public methods that touch the store take its lock; the
// private helpers expect it to be held, because std::mutex can't be locked twice by one thread.
class OutputWindow final : public ComObject<IQX_OutputWindow> {
 public:
  OutputWindow(std::shared_ptr<OutputStore> store, std::u16string name)
      : m_store(std::move(store)), m_name(std::move(name)) {}

  HRESULT WriteLine(LPCWSTR line) override { return WriteLocatedLine(line, nullptr, nullptr); }
  HRESULT WriteLocatedLine(LPCWSTR line, IStringObject* locator, void*) override {
    LPCWSTR place = nullptr;
    // The locator is read before the lock is taken, so the call into a foreign object doesn't run
    // under it.
    if (locator) locator->GetBuffer(&place);
    std::lock_guard guard(m_store->lock);
    auto& tabs = Tabs();
    // Output written before a tab was opened goes to an unnamed tab, printed under the window's
    // name.
    if (tabs.empty()) tabs.push_back(OutputTab{u"", {}, {}, false});
    size_t current = std::min(State().current, tabs.size() - 1);
    AppendLine(tabs[current], text::View(line), text::View(place));
    return S_OK;
  }
  HRESULT AddTab(LPCWSTR name, LPCWSTR header) override {
    if (!name) return E_POINTER;
    std::lock_guard guard(m_store->lock);
    auto& tabs = Tabs();
    // With a header, a tab of that name is reused; without one, a new tab is added even if the
    // name is taken.
    auto found = header ? FindTab(name) : tabs.end();
    if (found == tabs.end()) {
      tabs.push_back(OutputTab{name, {}, {}, false});
      // push_back may move the tabs, so the iterator is taken anew.
      found = tabs.end() - 1;
    }
    // A result list shows the latest output only.
    found->lines.clear();
    found->locators.clear();
    found->resultList = header != nullptr;
    // An empty header still makes a result list, only without a first line.
    if (header && *header) AppendLine(*found, text::View(header), {});
    State().current = static_cast<size_t>(found - tabs.begin());
    State().added = name;
    return S_OK;
  }
  // The value counts from 1, and 0 means no tabs: index 2 of three tabs gives 3.
  HRESULT CurrentTabValue(LONG* value) override {
    if (!value) return E_POINTER;
    std::lock_guard guard(m_store->lock);
    *value = Tabs().empty() ? 0 : static_cast<LONG>(std::min(State().current, Tabs().size() - 1) + 1);
    return S_OK;
  }
  // S_FALSE passes SUCCEEDED, so callers must compare with S_OK.
  HRESULT HasTab(LPCWSTR name) override {
    if (!name) return E_POINTER;
    std::lock_guard guard(m_store->lock);
    return FindTab(name) != Tabs().end() ? S_OK : S_FALSE;
  }
  HRESULT CloseAddedTab() override {
    std::lock_guard guard(m_store->lock);
    if (State().added.empty()) return S_FALSE;
    auto& tabs = Tabs();
    auto found = FindTab(State().added);
    // A result list stays, and only the note that it was added is cleared. Erasing shifts the
    // later tabs, so current goes back to the first.
    if (found != tabs.end() && !found->resultList) tabs.erase(found);
    State().added.clear();
    State().current = 0;
    return S_OK;
  }
  // Unlike AddTab, this keeps the lines already in the tab. The title is written only into a
  // result list, so a tab made here doesn't show it.
  HRESULT StartTab(LPCWSTR name, LPCWSTR title) override {
    if (!name) return E_POINTER;
    std::lock_guard guard(m_store->lock);
    auto& tabs = Tabs();
    auto found = FindTab(name);
    if (found == tabs.end()) {
      tabs.push_back(OutputTab{name, {}, {}, false});
      found = tabs.end() - 1;
    }
    State().current = static_cast<size_t>(found - tabs.begin());
    State().stop = 0;
    if (found->resultList && title) AppendLine(*found, text::View(title), {});
    return S_OK;
  }
  // Reading doesn't clear the stop; it stays until StartTab.
  HRESULT GetStopValue(LONG* value) override {
    if (!value) return E_POINTER;
    std::lock_guard guard(m_store->lock);
    *value = State().stop;
    return S_OK;
  }
  HRESULT EndOutput() override { return S_OK; }

#define QXHOST_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
  QXHOST_RESERVED(3)
  QXHOST_RESERVED(6)
  QXHOST_RESERVED(7)
  QXHOST_RESERVED(8)
  QXHOST_RESERVED(9)
  QXHOST_RESERVED(10)
  QXHOST_RESERVED(17)
#undef QXHOST_RESERVED

 protected:
  void* Answer(REFIID) override { return nullptr; }

 private:
  // Creates the window's entry if it is missing. Map entries don't move, so the reference stays
  // good when other windows are added.
  OutputWindowState& State() { return m_store->windows[m_name]; }
  std::vector<OutputTab>& Tabs() { return State().tabs; }
  void AppendLine(OutputTab& tab, std::u16string_view line, std::u16string_view locator) {
    tab.lines.emplace_back(line);
    // Pads with empty locators up to the line before, so the new locator gets the same index as
    // its line.
    tab.locators.resize(tab.lines.size() - 1);
    tab.locators.emplace_back(locator);
    // Each line as it is written, after the tab it goes to: the output window is what a person reads.
    if (m_store->echo)
      std::printf("[%s] %s\n", text::ToUtf8(tab.name.empty() ? m_name : tab.name).c_str(), text::ToUtf8(line).c_str());
  }
  // Gives the first match, ignoring case. Adding or erasing a tab makes the iterator invalid.
  std::vector<OutputTab>::iterator FindTab(std::u16string_view name) {
    auto& tabs = Tabs();
    return std::find_if(tabs.begin(), tabs.end(), [&](const OutputTab& tab) { return text::EqualNoCase(tab.name, name); });
  }

  // Shared ownership keeps the store alive for windows that outlast the service.
  std::shared_ptr<OutputStore> m_store;
  std::u16string m_name;
};

}  // namespace

void* OutputService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_OutputService) ? static_cast<IQX_OutputService*>(this) : nullptr;
}

HRESULT OutputService::GetWindow(LPCWSTR name, LONG, IQX_OutputWindow** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  {
    std::lock_guard guard(m_store->lock);
    // An existing window keeps its tabs. Window names are matched exactly, unlike tab names. The
    // block ends here so that the lock is released before the object is made.
    m_store->windows.try_emplace(name);
  }
  *out = new (std::nothrow) OutputWindow(m_store, name);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qxhost
