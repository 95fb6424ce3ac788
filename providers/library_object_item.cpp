// library_object_item.cpp - the entry item base: construction, properties, the listing line's details,
// source-control state, children and parent.
#include "providers/library_object_item.h"

#include <algorithm>
#include <string>

#include "framework/browser/painter_service.h"
#include "framework/menus/source_control_engine.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/library_provider.h"
#include "providers/provider_support.h"

namespace {

constexpr LONG kEventRootOfItem = 0x70000061;
constexpr LONG kEventIsTargetTree = 0x70000055;
constexpr LONG kEventHasCurrentTarget = 0x70000064;
constexpr size_t kVersionCapacity = 260;

LPCWSTR PropertyNameOf(IStringObject* name) {
  LPCWSTR text = nullptr;
  if (!name || FAILED(name->GetBuffer(&text))) return nullptr;
  return text;
}

// The member the table names for the text, compared in place from its first character: measuring the name
// first would read it all for every name it is not.
template <typename Item, size_t N>
const StringObjectPtr* FieldNamedText(const Item& item, const NamedTextField<Item> (&fields)[N], LPCWSTR text) {
  if (!text) return nullptr;
  for (const auto& entry : fields) {
    size_t at = 0;
    while (at < entry.name.size() && text[at] == entry.name[at]) ++at;
    if (at == entry.name.size() && text[at] == 0) return &(item.*entry.field);
  }
  return nullptr;
}

// The state image of an SCC status word.
LONG StateImageOf(LONG status, bool multiple) {
  const bool other = status & 0x4, exclusive = status & 0x8, stale = status & 0x20, extra = status & 0x4000;
  if (status == -1 || status == 0 || (status & 0x40)) return 3;
  if (status & 0x1000) return multiple && other ? 11 : (extra ? 8 : 1);
  if (other && (!multiple || exclusive)) return stale ? 7 : (extra ? 9 : 2);
  if (other) return stale ? 13 : (extra ? 14 : 12);
  if (status & 0x1) return stale ? 5 : (extra ? 10 : 4);
  return -1;
}

// The fields of a listing line, read in place, and where its first "." lies.
struct LineFields {
  std::u16string_view size;
  std::u16string_view date;
  std::u16string_view time;
  std::u16string_view comment;
  size_t dot = std::u16string_view::npos;
  bool valid = false;
};

// The first place at or after from that holds c; the end when none. A plain loop over the line's
// characters: the listing's fields are a few characters each.
inline size_t FindChar(const char16_t* text, size_t size, size_t from, char16_t c) {
  while (from < size && text[from] != c) ++from;
  return from;
}

LineFields ReadLineFields(std::u16string_view line) {
  LineFields fields;
  const char16_t* const text = line.data();
  const size_t size = line.size();
  const size_t dot = FindChar(text, size, 0, u'.');
  if (dot == size) return fields;
  fields.dot = dot;
  const size_t blank = FindChar(text, size, dot, u' ');
  if (blank == size) return fields;
  size_t at = blank + 1;
  // The two parenthesised fields, the mark's and the size's, each followed by a blank or not.
  for (std::u16string_view* inside : {static_cast<std::u16string_view*>(nullptr), &fields.size}) {
    if (at >= size || text[at] != u'(') return fields;
    const size_t close = FindChar(text, size, at + 1, u')');
    if (close == size) return fields;
    if (inside) *inside = {text + at + 1, close - at - 1};
    at = close + 1;
    if (at < size && text[at] == u' ') ++at;
  }
  // The date and the time: each up to the next blank (or the end), the blank passed over.
  for (std::u16string_view* word : {&fields.date, &fields.time}) {
    if (at >= size) break;
    const size_t end = FindChar(text, size, at, u' ');
    *word = {text + at, end - at};
    at = end < size ? end + 1 : end;
  }
  if (fields.date.empty()) return fields;
  fields.comment = line.substr(at);
  fields.valid = true;
  return fields;
}

// Where the source entry's key, "s", the name, ".sr", first lies at or after from; npos when nowhere.
size_t FindSourceKey(std::u16string_view line, std::u16string_view name, size_t from) {
  constexpr std::u16string_view kExport = u".sr";
  const size_t length = 1 + name.size() + kExport.size();
  if (line.size() < length) return std::u16string_view::npos;
  const size_t last = line.size() - length;
  for (size_t at = FindChar(line.data(), last + 1, from, u's'); at <= last;
       at = FindChar(line.data(), last + 1, at + 1, u's')) {
    if (line.compare(at + 1, name.size(), name) == 0 && line.compare(at + 1 + name.size(), kExport.size(), kExport) == 0)
      return at;
  }
  return std::u16string_view::npos;
}

// The fields of the source entry's line in line: the first place at or after from that holds its key followed
// by a blank and reads as a listing line; invalid when none does.
LineFields SourceFields(std::u16string_view line, std::u16string_view name, size_t from) {
  for (size_t at = FindSourceKey(line, name, from); at != std::u16string_view::npos; at = FindSourceKey(line, name, at + 1)) {
    const size_t blank = at + name.size() + 5;  // after "s", the name, ".sr" and the suffix's letter
    if (blank < line.size() && line[blank] == u' ') {
      LineFields fields = ReadLineFields(line.substr(at));
      if (fields.valid) return fields;
    }
  }
  return {};
}

// The date and the time, one blank between, into text.
void JoinDateTime(const LineFields& fields, std::u16string& text) {
  text.assign(fields.date);
  text += u' ';
  text.append(fields.time);
}

// The same text as a view: the line's own when the time follows the date after its one blank, as it does
// in every line the listing writes; else joined into text.
std::u16string_view DateTimeOf(const LineFields& fields, std::u16string& text) {
  if (fields.time.data() == fields.date.data() + fields.date.size() + 1)
    return {fields.date.data(), fields.date.size() + 1 + fields.time.size()};
  JoinDateTime(fields, text);
  return text;
}

}  // namespace

namespace qxlib {

ListingLineFields ParseListingLine(std::u16string_view line) {
  ListingLineFields fields;
  const LineFields read = ReadLineFields(line);
  if (!read.valid) return fields;
  fields.size = read.size;
  JoinDateTime(read, fields.date);
  fields.comment = read.comment;
  fields.valid = true;
  return fields;
}

StringObjectPtr ListingLines::SharedText(size_t place, std::u16string_view text) const {
  // Compared from the last character: times differ in their seconds first.
  const auto is = [text](const MadeTexts::value_type* made) {
    return made && made->first.size() == text.size() && (text.empty() || made->first.back() == text.back()) &&
           std::u16string_view(made->first) == text;
  };
  if (is(m_last[place])) return m_last[place]->second;
  // The texts met lately, by their last few characters: the times of a listing's batches come in any order,
  // and hashing each whole text to look it up in the table cost more than the rest of reading the details.
  size_t slot = text.size();
  for (size_t i = text.size() > 4 ? text.size() - 4 : 0; i < text.size(); ++i) slot = slot * 31 + text[i];
  const MadeTexts::value_type*& recent = m_recent[place][slot % kRecentSlots];
  if (is(recent)) {
    m_last[place] = recent;
    return recent->second;
  }
  MadeTexts& made = m_made[place];
  auto found = made.find(text);
  if (found == made.end()) {
    found = made.emplace(std::u16string(text), StringObjectPtr()).first;
    found->second = StringObjectPtr(found->first.c_str(), StringObjectPtr::DirectText{});
    // A text whose object could not be made is not kept: it is tried again when next met.
    if (!found->second) {
      made.erase(found);
      return StringObjectPtr();
    }
  }
  m_last[place] = recent = &*found;
  return found->second;
}

}  // namespace qxlib

CUB_LibraryObjectItem::CUB_LibraryObjectItem(IQX_ServiceContainer* services, IStringObject* url,
                                             IStringObject* listLine)
    : CUB_ObjectItem(services, url), m_listLine(StringObjectPtr::Share(listLine)), m_comment(BlankText()) {
  // The size and the dates are only ever shown after the details are read, which set them (to the blank
  // when the line gives none): they are not set here only to be replaced.
  m_hasChildren = 1;
}

void CUB_LibraryObjectItem::InitializeEntry(UINT typeWord) {
  // One pass over the URL: the service becomes "qxl", the type the kind's word, and the label the entry name.
  const std::u16string type = qxlib::LoadTextString(typeWord, qxlib::kShortTextCapacity);
  m_type.Assign(type.c_str());
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) {
    m_label = StringObjectPtr();
    return;
  }
  url.Replace(qxlib::kUrlService, qxlib::kLibraryService);
  url.Replace(qxlib::kUrlType, type.c_str());
  StringObjectPtr rewritten;
  if (SUCCEEDED(url.Format(rewritten.Out()))) m_url = rewritten;
  m_label = url.Get(qxlib::kUrlObject);
}

void CUB_LibraryObjectItem::InitializePreparedEntry(const qxlib::PreparedEntry& prepared) {
  m_type = StringObjectPtr::Share(prepared.type);
  m_label = StringObjectPtr::Share(prepared.label);
  m_parents = prepared.parents;
  m_parentsFor = m_url;
  m_lines = prepared.lines;
  m_lineIndex = prepared.lineIndex;
  if (prepared.keyed) m_urlKeys = prepared.urlKeys;
}

bool CUB_LibraryObjectItem::GetUrlKeyPieces(UrlKeyPieces& pieces) const {
  if (!m_urlKeys || m_parentsFor.Get() != m_url.Get() || !m_label.GetText()) return false;
  pieces.identityBefore = m_urlKeys->identityBefore;
  pieces.name = text::View(m_label.GetText());
  pieces.identityAfter = m_urlKeys->identityAfter;
  pieces.path = m_urlKeys->path;
  return true;
}

void CUB_LibraryObjectItem::ReadDetails() {
  if (!m_detailsPending) return;
  m_detailsPending = false;
  if (!m_lines) {
    SplitEntryName(text::View(m_listLine.GetText()), nullptr);
    return;
  }
  const auto [entry, source] = m_lines->LinesAt(m_lineIndex);
  if (source.empty()) {
    SplitEntryName(entry, m_lines.get());
  } else if (!SplitEntryLines(entry, source, *m_lines)) {
    // The details are the entry's line followed straight by its source's, put together in a buffer kept
    // from item to item.
    thread_local std::u16string details;
    details.assign(entry).append(source);
    SplitEntryName(details, m_lines.get(), entry.size());
    // A comment read from the source's part lies in the source's own line too; any other is made now.
    if (m_commentPending) {
      const size_t at = static_cast<size_t>(m_pendingComment.data() - details.data());
      if (at >= entry.size() && at <= details.size())
        m_pendingComment = source.substr(at - entry.size(), m_pendingComment.size());
      else
        MakePendingComment();
    }
  }
  // The lines are let go once nothing more is read from them.
  if (!m_commentPending) m_lines.reset();
}

void CUB_LibraryObjectItem::MakePendingComment() {
  if (!m_commentPending) return;
  m_commentPending = false;
  thread_local std::u16string text;
  m_comment.AssignFromText(text.assign(m_pendingComment).c_str());
  m_pendingComment = {};
  m_lines.reset();
}

CUB_LibraryObjectItem::~CUB_LibraryObjectItem() = default;

HRESULT CUB_LibraryObjectItem::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  const LPCWSTR wanted = PropertyNameOf(name);
  // The base's texts that a list asks of every row come first, answered here as the base would: looking them
  // up among this item's own names first, then among the base's, cost more than reading them.
  static constexpr NamedTextField<CUB_LibraryObjectItem> kFields[] = {{u"Label", &CUB_LibraryObjectItem::m_label},
                 {u"Type", &CUB_LibraryObjectItem::m_type},
                 {u"Size", &CUB_LibraryObjectItem::m_size},
                 {u"Modification Date", &CUB_LibraryObjectItem::m_modificationDate},
                 {u"Attributes", &CUB_LibraryObjectItem::m_attributes},
                 {u"URL", &CUB_LibraryObjectItem::m_url},
                 {u"Comment", &CUB_LibraryObjectItem::m_comment},
                 {u"CompilationDate", &CUB_LibraryObjectItem::m_compilationDate},
                 {u"Paste", &CUB_LibraryObjectItem::m_label},
                 {u"Version", &CUB_LibraryObjectItem::m_version}};
  const StringObjectPtr* field = FieldNamedText(*this, kFields, wanted);
  if (!field) return GetPropertyNamed(name, text::View(wanted), value);
  // Only the details come from the listing line.
  if (field == &m_comment || field == &m_size || field == &m_modificationDate || field == &m_compilationDate)
    ReadDetails();
  if (field == &m_comment) MakePendingComment();
  if (!*field) return E_FAIL;
  field->Get()->AddRef();
  *value = field->Get();
  return S_OK;
}

bool CUB_LibraryObjectItem::IsSingleLineKind() const {
  // The kind words are read from the module once: every listed entry asks when its details are read.
  static const std::u16string kinds[] = {qxlib::LoadTextString(30447), qxlib::LoadTextString(30449),
                                         qxlib::LoadTextString(30453)};
  LPCWSTR type = m_type.GetText();
  if (!type) return false;
  for (const std::u16string& kind : kinds)
    if (!kind.empty() && text::EqualNoCase(type, kind)) return true;
  return false;
}

bool CUB_LibraryObjectItem::SplitEntryLines(std::u16string_view entry, std::u16string_view source,
                                            const qxlib::ListingLines& lines) {
  // The entry's line read alone gives the fields the joined lines give when a blank ends its time inside it.
  const LineFields first = ReadLineFields(entry);
  if (!first.valid || first.time.empty() || first.time.data() + first.time.size() >= entry.data() + entry.size())
    return false;
  // A kind that keeps its details on one line reads its comment from the joined lines.
  if (lines.SingleLineKind(m_type.Get(), [this] { return IsSingleLineKind(); })) return false;
  thread_local std::u16string joined;
  m_size = lines.SharedText(0, first.size);
  m_compilationDate = lines.SharedText(1, DateTimeOf(first, joined));
  m_modificationDate = m_compilationDate;
  const LineFields second = SourceFields(source, entry.substr(1, first.dot - 1), 0);
  if (!second.valid) return true;
  m_modificationDate = lines.SharedText(2, DateTimeOf(second, joined));
  if (!second.comment.empty()) SetComment(second.comment, &lines);
  return true;
}

HRESULT CUB_LibraryObjectItem::SplitEntryName(std::u16string_view line, const qxlib::ListingLines* lines,
                                              size_t sourceAt) {
  const LineFields first = ReadLineFields(line);
  if (!first.valid) {
    m_size = m_compilationDate = m_modificationDate = BlankText();
    return E_FAIL;
  }
  // A field's text is read in place (or made in a buffer kept from item to item), then its object shared
  // or made.
  thread_local std::u16string joined;
  auto make = [lines](size_t place, std::u16string_view made) {
    return lines ? lines->SharedText(place, made)
                 : StringObjectPtr(std::u16string(made).c_str(), StringObjectPtr::DirectText{});
  };
  m_size = make(0, first.size);
  std::u16string_view date = DateTimeOf(first, joined);
  m_compilationDate = make(1, date);
  m_modificationDate = m_compilationDate;
  if (lines ? lines->SingleLineKind(m_type.Get(), [this] { return IsSingleLineKind(); }) : IsSingleLineKind()) {
    if (!first.comment.empty()) SetComment(first.comment, lines);
    return S_OK;
  }
  // The source entry's line follows the compiled one directly: it begins with "s", the name, "." and the
  // export suffix, and is looked for after the compiled line's own fields, and within the source's own line
  // when it is known where that begins: a compiled entry's comment may read like a source's line.
  const std::u16string_view name = line.substr(1, first.dot - 1);
  size_t afterDate = line.find(date);
  const LineFields second =
      SourceFields(line, name, std::max(afterDate == std::u16string_view::npos ? 1 : afterDate, sourceAt));
  if (!second.valid) return E_FAIL;
  m_modificationDate = make(2, DateTimeOf(second, joined));
  if (!second.comment.empty()) SetComment(second.comment, lines);
  return S_OK;
}

void CUB_LibraryObjectItem::SetComment(std::u16string_view comment, const qxlib::ListingLines* lines) {
  if (lines) {
    m_pendingComment = comment;
    m_commentPending = true;
    return;
  }
  thread_local std::u16string text;
  m_comment.AssignFromText(text.assign(comment).c_str());
}

void CUB_LibraryObjectItem::UpdateSourceControlState() {
  InterfacePtr<IPL_PainterService> painter =
      qxlib::QueryServiceAs<IPL_PainterService>(m_services.Get(), qxlib::kPainterService);
  if (!painter) return;
  InterfacePtr<IQX_SourceControl> client;
  if (!QX_GetSourceControl || FAILED(QX_GetSourceControl(m_services.Get(), client.Out()))) client.Reset();
  if (!client) {
    m_stateImageIndex = qxlib::EngineStateImage(m_services.Get(), painter.Get(), this);
    return;
  }
  qxlib::ItemUtilities utilities(qxlib::IdeContextOf(m_services.Get()), m_services.Get());
  IUnknown* self = static_cast<IUB_ProviderItem*>(this);
  if (!utilities.ResolveItemUrlPath(self)) {
    m_stateImageIndex = -1;
    return;
  }
  LONG status = -1;
  WCHAR version[kVersionCapacity] = {};
  utilities.ResolveItemContext(client.Get(), self, &status, version, 0);
  m_version.Assign(version[0] ? version : u" ");
  LONG multiple = 0;
  if (FAILED(client->IsMultiCheckout(&multiple))) multiple = 0;
  m_stateImageIndex = StateImageOf(status, multiple != 0);
}

HRESULT CUB_LibraryObjectItem::CreateParentItem(IUB_ProviderItem** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (m_parents && m_parents->url && m_parentsFor.Get() == m_url.Get())
    return qxlib::CreateAndQuery<CUB_ParentExpansions>(IID_IUB_ProviderItem, reinterpret_cast<void**>(out),
                                                       m_services.Get(), *m_parents);
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return url.Status();
  url.Replace(qxlib::kUrlService, qxlib::kFileService);
  url.Remove(qxlib::kUrlObject);
  url.Remove(qxlib::kUrlType);
  StringObjectPtr parentUrl;
  if (HRESULT result = url.Format(parentUrl.Out()); FAILED(result)) return result;
  return PL_CreateParentExpansions(m_services.Get(), parentUrl.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(out));
}

void CUB_LibraryObjectItem::AppendCategoryNode(ListObjectPtr& list) {
  InterfacePtr<IQX_Publisher> publisher = qxlib::QueryServiceAs<IQX_Publisher>(m_services.Get(), IID_IQX_Publisher);
  if (!(qxlib::ContextFlagsOf(m_services.Get()) & qxlib::kFlagsFullIde) || !publisher) return;
  struct RootRequest {
    IUB_ProviderItem* item;
    IUB_ProviderItem* root;
  } request = {this, nullptr};
  LONG reached = 0;
  publisher->Publish(nullptr, kEventRootOfItem, reinterpret_cast<LPARAM>(&request), &reached);
  InterfacePtr<IUB_ProviderItem> root = InterfacePtr<IUB_ProviderItem>::Adopt(request.root);
  bool underWorkspaces = false;
  if (root) {
    StringObjectPtr type;
    underWorkspaces = qxlib::ItemUtilities::GetItemProperty(root.Get(), StringObjectPtr(u"Type"), type) &&
                      qxlib::TypeIs(type, u"workspaces");
  }
  LONG targetTree = 0;
  publisher->Publish(nullptr, kEventIsTargetTree, reinterpret_cast<LPARAM>(&targetTree), &reached);
  if (!underWorkspaces && !targetTree) return;
  LONG currentTarget = 0;
  publisher->Publish(nullptr, kEventHasCurrentTarget, reinterpret_cast<LPARAM>(&currentTarget), &reached);
  if (!currentTarget || !CBR_CreateCategoryExpansion) return;
  InterfacePtr<IUB_ProviderItem> categories;
  if (SUCCEEDED(CBR_CreateCategoryExpansion(m_services.Get(), m_url.Get(), categories.Out())) && categories)
    list.Append(categories.Get());
}

HRESULT CUB_LibraryObjectItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IUB_ProviderItem> parent;
  if (FAILED(static_cast<IUB_ProviderItem*>(this)->CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  AppendCategoryNode(list);
  return qxlib::HandOutEnumerator(list, out);
}
