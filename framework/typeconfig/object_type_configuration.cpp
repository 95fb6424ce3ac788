// object_type_configuration.cpp - parsing one configuration entry, its pattern and its child-type list.
#include "framework/typeconfig/object_type_configuration.h"

#include <memory>
#include <vector>

#include "framework/holders/interface_ptr.h"

namespace {

// Runs of these separate the fields of an entry, so empty fields never appear.
constexpr std::u16string_view kFieldSeparators = u",;\n";

// Blocks from AllocateText come from ShrAlloc and must go back through ShrFree, not through
// delete[].
struct SharedFree {
  void operator()(WCHAR* block) const { ShrFree(block); }
};
using SharedText = std::unique_ptr<WCHAR[], SharedFree>;

// The count is in characters and has to include the terminator. The result is null when memory
// runs out, so callers test it before writing.
SharedText AllocateText(size_t characters) {
  return SharedText(static_cast<WCHAR*>(ShrAlloc(characters * sizeof(WCHAR))));
}

// The special characters of the pattern dialect other than the two wildcards.
bool IsExpressionSpecial(WCHAR c) {
  constexpr std::u16string_view kSpecial = u".[]^$+()|\\{}";
  return kSpecial.find(c) != std::u16string_view::npos;
}

// The views point into the entry's own text and are valid only as long as it is. Since runs
// collapse, "A,,B" gives two fields, not three: a field left out moves the later ones forward, and
// Parse would read a pattern as the response word.
std::vector<std::u16string_view> SplitFields(std::u16string_view entry) {
  std::vector<std::u16string_view> fields;
  size_t start = entry.find_first_not_of(kFieldSeparators);
  while (start != std::u16string_view::npos) {
    size_t end = entry.find_first_of(kFieldSeparators, start);
    // Without a further separator, npos as the length takes everything up to the end of the entry.
    fields.push_back(entry.substr(start, end == std::u16string_view::npos ? end : end - start));
    if (end == std::u16string_view::npos) break;
    start = entry.find_first_not_of(kFieldSeparators, end);
  }
  return fields;
}

// A view into the middle of an entry has no terminator of its own, so it is copied into a string
// that has one.
StringObjectPtr MakeString(std::u16string_view text) {
  std::u16string copy(text);
  return StringObjectPtr(copy.c_str());
}

// An unknown word returns false and leaves the response as it was.
bool ReadResponse(const StringObjectPtr& word, LONG* response) {
  static constexpr struct {
    LPCWSTR word;
    LONG response;
  } kResponses[] = {
      {u"None", kObjectTypeResponseNone}, {u"Select", kObjectTypeResponseSelect}, {u"Root", kObjectTypeResponseRoot}};
  for (const auto& known : kResponses) {
    if (word.Equals(StringObjectPtr(known.word))) {
      *response = known.response;
      return true;
    }
  }
  return false;
}

// An element that is null or not a string counts as different, so searches simply pass over it.
bool StringsMatch(IUnknown* element, IStringObject* text) {
  InterfacePtr<IStringObject> string;
  if (!element || FAILED(element->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(string.Out())))) {
    return false;
  }
  // Starts at nonzero so that only a comparison that reports equality counts as a match.
  LONG result = 1;
  return SUCCEEDED(string->Compare(text, &result)) && result == 0;
}

}  // namespace

namespace qxlib {

StringObjectPtr WildcardToPattern(LPCWSTR wildcard) {
  if (!wildcard) return StringObjectPtr();
  size_t length = static_cast<size_t>(lstrlenW(wildcard));
  // "^", two characters at most for each one of the pattern, "$" and the terminator.
  SharedText expression = AllocateText(2 * length + 3);
  if (!expression) return StringObjectPtr();
  // For "a*.?" the length is 4 and the room 11; the result is "^a.*\..$", 8 characters and the
  // terminator.
  WCHAR* out = expression.get();
  *out++ = u'^';
  for (size_t i = 0; i < length; ++i) {
    WCHAR c = wildcard[i];
    if (c == u'*') {
      *out++ = u'.';
      *out++ = u'*';
    } else if (c == u'?') {
      *out++ = u'.';
    } else {
      // A name like "w_a.b" or "x+1" means itself, never an expression.
      if (IsExpressionSpecial(c)) *out++ = u'\\';
      *out++ = c;
    }
  }
  *out++ = u'$';
  *out = 0;
  return StringObjectPtr(expression.get());
}

}  // namespace qxlib

CUB_ObjectTypeConfiguration::CUB_ObjectTypeConfiguration()
    : m_typeName(u""), m_expression(u""), m_compiledPattern(u"") {}

CUB_ObjectTypeConfiguration::CUB_ObjectTypeConfiguration(IStringObject* typeName, LONG response, IStringObject* pattern)
    : m_typeName(StringObjectPtr::Share(typeName)),
      m_response(response),
      m_expression(u""),
      m_compiledPattern(StringObjectPtr::Share(pattern)) {
  SetPattern(pattern);
}

// Members go in reverse order: source pattern, child types, compiled pattern, expression, type name.
CUB_ObjectTypeConfiguration::~CUB_ObjectTypeConfiguration() = default;

HRESULT CUB_ObjectTypeConfiguration::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  // Only IUnknown is offered; callers reach the rule's own methods through the class pointer.
  if (!IsEqualIID(riid, IID_IUnknown)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  *out = static_cast<IUnknown*>(this);
  return S_OK;
}

ULONG CUB_ObjectTypeConfiguration::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG CUB_ObjectTypeConfiguration::Release() {
  // The new count is kept in a local because the member no longer exists once the object has
  // deleted itself.
  LONG left = InterlockedDecrement(&m_refs);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// "Box,Select,a*,Item" sets type name, response and pattern and lists one child type; "Box,Select"
// returns FALSE for want of a pattern. Members are filled as the fields are read, so after FALSE
// the object may be partly filled. Child types are added to those already listed, so parsing
// belongs on a fresh object.
BOOL CUB_ObjectTypeConfiguration::Parse(std::u16string_view entry) {
  std::vector<std::u16string_view> fields = SplitFields(entry);
  bool bad = false;
  if (fields.size() > 0) {
    m_typeName = MakeString(fields[0]);
    bad |= !m_typeName;
  }
  if (fields.size() > 1) bad |= !ReadResponse(MakeString(fields[1]), &m_response);
  if (fields.size() > 2) {
    m_sourcePattern = MakeString(fields[2]);
    bad |= !SetPattern(m_sourcePattern.Get());
  }
  // Every field is read even after a bad one.
  for (size_t i = 3; i < fields.size(); ++i) {
    StringObjectPtr childType = MakeString(fields[i]);
    bad |= !childType || FAILED(AppendChildType(childType.Get()));
  }
  return fields.size() >= 3 && !bad;
}

BOOL CUB_ObjectTypeConfiguration::SetPattern(IStringObject* pattern) {
  if (!pattern) return FALSE;
  // Matching ignores case, so the pattern is read in its normalised form.
  InterfacePtr<IStringObject> normalised;
  // Works on a normalised copy; the caller's string, which Parse keeps as the source pattern,
  // retains its spelling.
  if (FAILED(pattern->Normalize(normalised.Out())) || !normalised) return FALSE;
  LPCWSTR wildcard = nullptr;
  if (FAILED(normalised->GetBuffer(&wildcard))) return FALSE;
  StringObjectPtr expression = qxlib::WildcardToPattern(wildcard);
  if (!expression) return FALSE;

  ULONG length = 0;
  if (FAILED(expression.GetLength(&length))) return FALSE;
  // Counted in characters, terminator included: "a*" becomes "^a.*$", length 5, which gives room
  // for 16. The compiler is told the same limit.
  size_t capacity = 3 * static_cast<size_t>(length) + 1;
  SharedText compiled = AllocateText(capacity);
  if (!compiled) return FALSE;
  if (ShrRegexCompile(compiled.get(), expression.GetText(), static_cast<int>(capacity)) != 0) return FALSE;
  StringObjectPtr compiledPattern(compiled.get());
  if (!compiledPattern) return FALSE;
  // Both members are assigned only after every step that can fail, so expression and compiled
  // pattern keep belonging together.
  m_expression = expression;
  m_compiledPattern = compiledPattern;
  return TRUE;
}

BOOL CUB_ObjectTypeConfiguration::ShowsChildType(IStringObject* typeName) const {
  if (!m_childTypes || !typeName) return FALSE;
  InterfacePtr<IEnumObjects> types;
  if (FAILED(m_childTypes.Get()->Enumerate(types.Out())) || !types) return FALSE;
  for (;;) {
    InterfacePtr<IUnknown> type;
    // Any answer but S_OK ends the search, whether the list is exhausted or the enumeration
    // failed.
    if (types->Next(1, type.Out(), nullptr) != S_OK) return FALSE;
    if (StringsMatch(type.Get(), typeName)) return TRUE;
  }
}

// Duplicates are not filtered: a name appended twice is listed twice, and RemoveChildType takes
// out one of them per call.
HRESULT CUB_ObjectTypeConfiguration::AppendChildType(IStringObject* typeName) {
  if (!typeName) return E_INVALIDARG;
  return m_childTypes.Append(typeName);
}

void CUB_ObjectTypeConfiguration::RemoveChildType(IStringObject* typeName) {
  if (!m_childTypes || !typeName) return;
  // The collection cannot take one element out: take a snapshot, empty it and put back all but that one.
  InterfacePtr<IEnumObjects> types;
  if (FAILED(m_childTypes.Op13(types.Out())) || !types) return;
  std::vector<InterfacePtr<IUnknown>> kept;
  bool removed = false;
  for (;;) {
    InterfacePtr<IUnknown> type;
    if (types->Next(1, type.Out(), nullptr) != S_OK) break;
    // The flag limits removal to the first match: taking A out of A, B, A leaves B, A.
    if (!removed && StringsMatch(type.Get(), typeName)) {
      removed = true;
      continue;
    }
    kept.push_back(std::move(type));
  }
  // Without a match the list is left untouched rather than emptied and refilled.
  if (!removed) return;
  // The kept pointers hold references to the elements, so these survive the emptying and go back
  // in their former order.
  m_childTypes.Op16();
  for (const auto& type : kept) m_childTypes.Append(type.Get());
}

// SetPattern anchors the expression at both ends, so a converted pattern has to cover the whole
// text, not just a part of it.
BOOL CUB_ObjectTypeConfiguration::MatchesPattern(IStringObject* text) const {
  StringObjectPtr held = StringObjectPtr::Share(text);
  return ShrMatchPattern(held.GetText(), m_compiledPattern.GetText()) != 0 ? TRUE : FALSE;
}
