// layout_manager.cpp - the views of a painter window and the layout text that describes them.
#include "layout_manager.h"

#include <qxhost/host.h>

#include <algorithm>
#include <optional>

namespace qxhost {
namespace {

// The text reads "QXTV{flags kind{flags state}share kind{flags state}share }", for example "QXTV{0
// list{1 [a]}60 tree{1 }40 }". LayoutReader and CurrentText must keep to the same form, or a
// stored layout can't be read back.
constexpr char16_t kOpening[] = u"QXTV{";
constexpr LONG kPlaceLast = 3;
constexpr int kWhole = 100;
// Longest layout text kept in the profile, in characters.
constexpr int kStoredCapacity = 8192;

struct ParsedView {
  std::u16string kind;
  std::u16string flags;
  std::u16string state;
  int share = 0;
};

struct ParsedLayout {
  std::u16string flags;
  std::vector<ParsedView> views;
};

// Reads the layout text; nothing when it is not one.
class LayoutReader {
 public:
  explicit LayoutReader(const std::u16string& text) : m_text(text) {}

  // Any departure from the form gives nothing, so a caller never sees half a layout. The order of
  // the checks is the grammar itself, because each one moves m_at past what it accepted.
  std::optional<ParsedLayout> Read() {
    ParsedLayout layout;
    if (m_text.compare(0, std::size(kOpening) - 1, kOpening) != 0) return std::nullopt;
    m_at = std::size(kOpening) - 1;
    if (!Number(layout.flags) || !Take(u' ')) return std::nullopt;
    while (m_at < m_text.size() && m_text[m_at] != u'}') {
      ParsedView view;
      size_t brace = m_text.find(u'{', m_at);
      // No brace means a cut-off text, and a brace right at m_at means an empty kind.
      if (brace == std::u16string::npos || brace == m_at) return std::nullopt;
      view.kind = m_text.substr(m_at, brace - m_at);
      if (view.kind.find_first_of(u" []}") != std::u16string::npos) return std::nullopt;
      m_at = brace + 1;
      std::u16string share;
      if (!Number(view.flags) || !Take(u' ') || !State(view.state) || !Take(u'}') || !Number(share) || !Take(u' '))
        return std::nullopt;
      // More than four digits become 101, which the next line refuses, so std::stoi can't
      // overflow. "0060" still reads as 60.
      view.share = share.size() > 4 ? kWhole + 1 : std::stoi(std::string(share.begin(), share.end()));
      if (view.share > kWhole) return std::nullopt;
      layout.views.push_back(std::move(view));
    }
    // The closing brace must be the last character; anything after it makes the text invalid.
    if (!Take(u'}') || m_at != m_text.size()) return std::nullopt;
    return layout;
  }

 private:
  bool Take(char16_t expected) {
    if (m_at >= m_text.size() || m_text[m_at] != expected) return false;
    ++m_at;
    return true;
  }
  // Digits are kept as text so that flags are written back exactly as read. At least one digit is
  // needed.
  bool Number(std::u16string& out) {
    size_t start = m_at;
    while (m_at < m_text.size() && m_text[m_at] >= u'0' && m_text[m_at] <= u'9') ++m_at;
    out = m_text.substr(start, m_at - start);
    return m_at > start;
  }
  // A run of "[...]" groups; a group ends at its first "]".
  bool State(std::u16string& out) {
    size_t start = m_at;
    while (m_at < m_text.size() && m_text[m_at] == u'[') {
      // The search ignores nested brackets, so "[a[b]" is one group. An empty state is valid.
      size_t close = m_text.find(u']', m_at);
      if (close == std::u16string::npos) return false;
      m_at = close + 1;
    }
    out = m_text.substr(start, m_at - start);
    return true;
  }

  // Only a reference is held, so the text must outlive the reader.
  const std::u16string& m_text;
  size_t m_at = 0;
};

// A null object, a failed read and an empty text all come back as empty, which ApplyLayout takes
// as "nothing given".
std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  if (!text || FAILED(text->GetBuffer(&buffer)) || !buffer) return {};
  return buffer;
}

// A failed creation isn't reported here; callers test the result for null.
Ref<IStringObject> MakeText(const std::u16string& text) {
  Ref<IStringObject> made;
  ShrStringCreate(text.c_str(), made.Out());
  return made;
}

// Shares that add up to the whole, in proportion to the given ones (equal parts when they are all 0).
void Normalise(std::vector<int>& shares) {
  if (shares.empty()) return;
  long total = 0;
  for (int share : shares) total += share;
  if (total == 0) std::fill(shares.begin(), shares.end(), 1), total = static_cast<long>(shares.size());
  int given = 0;
  // Division rounds down, so the sum can fall short of 100 and the last share takes the rest: 1,
  // 1, 1 gives 33, 33, 33 and then 34 for the last.
  for (int& share : shares) given += share = static_cast<int>(share * kWhole / total);
  shares.back() += kWhole - given;
}

}  // namespace

HRESULT ViewSite::SetTitle(LPCWSTR text) {
  title = text ? text : u"";
  return S_OK;
}

HRESULT ViewSite::SetShortLabel(LPCWSTR label) {
  shortLabel = label ? label : u"";
  return S_OK;
}

HRESULT ViewSite::ViewChanged() {
  ++changes;
  return S_OK;
}

HRESULT ViewSite::ViewDestroyed() {
  destroyed = true;
  // A detached or stand-alone site has no manager to tell. Forget drops the manager's references,
  // so the flag is set before it.
  if (m_manager) m_manager->Forget(this);
  return S_OK;
}

// The sites are detached on the way, so one that a view still holds can't call into a manager that
// is gone.
LayoutManager::~LayoutManager() { DestroyViews(); }

HRESULT LayoutManager::RegisterViewFactory(IVS_ViewFactory* factory) {
  if (!factory) return E_POINTER;
  m_factory = Ref<IVS_ViewFactory>::Share(factory);
  return S_OK;
}

// A null key or default becomes empty. With an empty key nothing is read from or written to the
// profile.
HRESULT LayoutManager::SetLayoutStorage(IStringObject* key, IStringObject* defaultLayout) {
  m_storageKey = TextOf(key);
  m_defaultLayout = TextOf(defaultLayout);
  return S_OK;
}

// On success the pane has both view and site, which the other methods use without testing. Flags
// and share are left to the caller.
HRESULT LayoutManager::MakePane(const std::u16string& kind, Pane& pane) {
  if (!m_factory) return E_FAIL;
  Ref<IStringObject> kindText = MakeText(kind);
  pane.site = Ref<ViewSite>(new (std::nothrow) ViewSite(this));
  if (!kindText || !pane.site) return E_OUTOFMEMORY;
  HRESULT result = m_factory->CreateView(pane.site.Get(), m_parent, kindText.Get(), pane.view.Out());
  // A factory that reports success without a view counts as failed.
  if (SUCCEEDED(result) && !pane.view) result = E_FAIL;
  if (FAILED(result)) {
    // The factory may have kept the site, so it is cut off from the manager before the pane lets
    // go of it.
    pane.site->Detach();
    pane = {};
  }
  return result;
}

void LayoutManager::DestroyViews() {
  // Taken out first: each view tells its site while it goes, and the site asks to be forgotten.
  std::vector<Pane> panes = std::exchange(m_panes, {});
  for (Pane& pane : panes) {
    // Detaching first keeps the view's ViewDestroyed from calling Forget and rearranging panes
    // that are about to go.
    pane.site->Detach();
    pane.view->Destroy();
  }
}

void LayoutManager::Forget(ViewSite* site) {
  auto found = std::find_if(m_panes.begin(), m_panes.end(), [site](const Pane& pane) { return pane.site.Get() == site; });
  if (found == m_panes.end()) return;
  // The pane is moved out before the erase, so its view and site stay referenced until this method
  // ends, even though the call came from that site. The rest then share the whole again: 50 and 30
  // left over become 62 and 38.
  Pane gone = std::move(*found);
  m_panes.erase(found);
  gone.site->Detach();
  std::vector<int> shares;
  for (const Pane& pane : m_panes) shares.push_back(pane.share);
  Normalise(shares);
  for (size_t i = 0; i < m_panes.size(); ++i) m_panes[i].share = shares[i];
  Arrange();
}

HRESULT LayoutManager::ApplyLayout(IStringObject* layoutText) {
  std::u16string given = TextOf(layoutText);
  std::optional<ParsedLayout> layout;
  if (!given.empty()) {
    // A given text that can't be read is an error; it doesn't fall back to the stored layout or
    // the default.
    layout = LayoutReader(given).Read();
  } else {
    // Nothing given: what was kept, and when that is missing or damaged, the default.
    std::u16string stored(kStoredCapacity, u'\0');
    int length = m_storageKey.empty() ? 0
                                      : SysReadSettingString(m_context, m_storageKey.c_str(), kLayoutValueName, u"",
                                                             stored.data(), kStoredCapacity);
    stored.resize(std::max(length, 0));
    layout = LayoutReader(stored).Read();
    if (!layout) layout = LayoutReader(m_defaultLayout).Read();
  }
  // Both checks come before DestroyViews, so a bad text or a missing factory leaves the present
  // views alone.
  if (!layout) return E_INVALIDARG;
  if (!m_factory) return E_FAIL;

  DestroyViews();
  m_flags = layout->flags;
  std::vector<int> shares;
  for (const ParsedView& wanted : layout->views) {
    Pane pane;
    // A kind the factory does not make is left out of the layout.
    if (FAILED(MakePane(wanted.kind, pane))) continue;
    pane.flags = wanted.flags;
    if (Ref<IStringObject> state = MakeText(wanted.state)) pane.view->LoadState(state.Get());
    // A share is added only for a view that was made, which keeps shares and m_panes in step;
    // Normalise then spreads the part of the kinds left out.
    shares.push_back(wanted.share);
    m_panes.push_back(std::move(pane));
  }
  Normalise(shares);
  for (size_t i = 0; i < m_panes.size(); ++i) m_panes[i].share = shares[i];
  Arrange();
  // An empty layout is a success; a layout that names views of which none could be made is not.
  return m_panes.empty() && !layout->views.empty() ? E_FAIL : S_OK;
}

// The index is zero-based, and -1 whenever the call fails.
HRESULT LayoutManager::AddView(LPCWSTR kind, LONG placement, LONG* index) {
  if (index) *index = -1;
  if (!kind || !*kind) return E_INVALIDARG;
  if (placement != kPlaceLast) return E_INVALIDARG;
  Pane pane;
  HRESULT result = MakePane(kind, pane);
  if (FAILED(result)) return result;
  pane.flags = u"1";
  // The newcomer takes an equal part; the others keep their proportions in what is left.
  std::vector<int> shares;
  int count = static_cast<int>(m_panes.size()) + 1;
  // The old shares sum to 100, so scaling them by their number and giving the newcomer 100 makes
  // it one part in count. With 60 and 40 this gives 120, 80, 100, which Normalise turns into 40,
  // 26, 34.
  for (const Pane& existing : m_panes) shares.push_back(existing.share * (count - 1));
  shares.push_back(kWhole);
  if (count == 1) shares = {kWhole};
  Normalise(shares);
  m_panes.push_back(std::move(pane));
  for (size_t i = 0; i < m_panes.size(); ++i) m_panes[i].share = shares[i];
  Arrange();
  if (index) *index = count - 1;
  return S_OK;
}

// Kind and state are asked of the views each time, while flags and shares come from the panes.
std::u16string LayoutManager::CurrentText() {
  std::u16string text = kOpening + m_flags + u" ";
  for (Pane& pane : m_panes) {
    Ref<IStringObject> kind;
    Ref<IStringObject> state;
    pane.view->GetViewKind(kind.Out());
    // A state that can't be saved is written as empty, so the view still keeps its place in the
    // layout.
    if (FAILED(pane.view->SaveState(state.Out()))) state = {};
    text += TextOf(kind.Get()) + u"{" + pane.flags + u" " + TextOf(state.Get()) + u"}";
    std::string share = std::to_string(pane.share);
    // The space is needed after the last share too, because the reader expects one after each.
    text += std::u16string(share.begin(), share.end()) + u" ";
  }
  return text + u"}";
}

// Key and value name are the ones ApplyLayout reads.
void LayoutManager::Store(const std::u16string& text) {
  if (!m_storageKey.empty()) SysWriteSettingInt(m_context, m_storageKey.c_str(), kLayoutValueName, text.c_str());
}

// Asking for the layout also stores it when a storage key is set.
HRESULT LayoutManager::GetLayout(IStringObject** layout) {
  if (!layout) return E_POINTER;
  std::u16string text = CurrentText();
  Store(text);
  return ShrStringCreate(text.c_str(), layout);
}

// The answer is S_OK with result 0 for every message, so it doesn't tell whether the message was
// used. The layout is stored on closing while the views can still be asked for their state.
HRESULT LayoutManager::FilterMessage(UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (result) *result = 0;
  if (message == WM_SIZE) Arrange();
  if (message == WM_CLOSE || message == WM_QUERYENDSESSION) Store(CurrentText());
  return S_OK;
}

void LayoutManager::Arrange() {
  RECT client = {};
  if (!m_parent || !GetClientRect(m_parent, &client)) return;
  LONG width = client.right - client.left;
  LONG left = client.left;
  int done = 0;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    done += m_panes[i].share;
    // Edges come from the running total, so rounding doesn't add up, and the last view ends at the
    // client edge. Width 101 with shares 33, 33, 34 puts the right edges at 33, 66 and 101.
    LONG right = i + 1 == m_panes.size() ? client.right : client.left + width * done / kWhole;
    m_panes[i].view->Move(left, client.top, right, client.bottom);
    left = right;
  }
}

std::vector<ViewDescription> LayoutManager::Describe() {
  std::vector<ViewDescription> views;
  for (Pane& pane : m_panes) {
    ViewDescription view;
    Ref<IStringObject> kind;
    pane.view->GetViewKind(kind.Out());
    view.kind = TextOf(kind.Get());
    view.title = pane.site->title;
    view.shortLabel = pane.site->shortLabel;
    view.changes = pane.site->changes;
    view.share = pane.share;
    pane.view->GetRect(&view.rect);
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<ViewDescription> DescribeViews(IVS_LayoutManager* manager) {
  // A null manager also ends up as an empty list, since the cast of null is null.
  auto* ours = dynamic_cast<LayoutManager*>(manager);
  return ours ? ours->Describe() : std::vector<ViewDescription>{};
}

}  // namespace qxhost
