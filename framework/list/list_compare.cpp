// list_compare.cpp - the order of a list browser's rows on one column: by category of type first (folders,
// workspaces, targets, libraries, the rest) where the column holds text, then by the column's value as
// text, number or date.
#include "framework/list/list_sort_key.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "framework/browser/browser_support.h"
#include "framework/list/list_browser_column.h"
#include "framework/list/list_browser_item.h"
#include "framework/list/list_support.h"
#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/text_head.h"

namespace qxlib {
namespace {

constexpr UINT kTextDrive = 30427;

int Order(LONG a, LONG b) { return (a > b) - (a < b); }
int Sign(int value) { return (value > 0) - (value < 0); }

const std::u16string& DriveType() {
  static const std::u16string drive = LoadTextString(kTextDrive, kShortTextCapacity);
  return drive;
}

StringObjectPtr PropertyValue(IUB_ProviderItem* item, const StringObjectPtr& name) {
  StringObjectPtr value;
  if (!name || !ItemUtilities::GetItemProperty(item, name, value)) return {};
  return value;
}

std::u16string PropertyText(IUB_ProviderItem* item, LPCWSTR name) {
  StringObjectPtr value = list::ItemText(item, name);
  return value.GetText() ? value.GetText() : std::u16string();
}

// Folders first, then workspaces, targets and libraries, then every other type.
int CategoryRank(std::u16string_view type) {
  static constexpr std::array<std::u16string_view, 4> kRanked = {u"Folders", u"Workspaces", u"Targets", u"Library"};
  for (size_t rank = 0; rank < kRanked.size(); ++rank)
    if (text::EqualNoCase(type, kRanked[rank])) return static_cast<int>(rank);
  return static_cast<int>(kRanked.size());
}

// The upper case texts compare by, without a call for plain letters.
char16_t UpperOf(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return text::ToUpper(c);
}

// Texts compare without regard to case (their upper-cased forms, character by character); texts that differ
// only in case still get one order between them. The upper-cased forms are read as they are compared rather
// than kept per row.
int CompareTexts(const RowSortKey& a, const RowSortKey& b) {
  const size_t common = std::min(a.key.size(), b.key.size());
  for (size_t at = 0; at < common; ++at) {
    const char16_t first = UpperOf(a.key[at]);
    const char16_t second = UpperOf(b.key[at]);
    if (first != second) return first < second ? -1 : 1;
  }
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size() ? -1 : 1;
  return Sign(a.key.compare(b.key));
}

// The first characters of a text upper-cased.
TextHead FoldedHead(std::u16string_view text) {
  char16_t folded[TextHead::kCharacters];
  const size_t count = std::min(text.size(), TextHead::kCharacters);
  for (size_t at = 0; at < count; ++at) folded[at] = UpperOf(text[at]);
  return TextHead::Of(std::u16string_view(folded, count));
}

bool IsAscending(LONG state) { return state == kSortAscending || state == kSortTypeThenAscending; }
bool IsDescending(LONG state) { return state == kSortDescending || state == kSortTypeThenDescending; }

}  // namespace

LONG LeadingNumber(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  long long value = 0;
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<LONG>::max()) + 1;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
    value = std::min(kLimit, value * 10 + (text[at] - u'0'));
  if (negative) value = -value;
  return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}

std::u16string_view SortKeyTexts::Keep(std::u16string_view text) {
  if (text.empty()) return {};
  if (text.size() > m_left) {
    // Each block twice the last, up to a limit: a few serve tens of thousands of rows, and a lone comparison
    // takes little.
    constexpr size_t kFirst = 256, kLargest = size_t{1} << 16;
    const size_t size = std::max(text.size(), m_blocks.empty() ? kFirst : std::min(kLargest, 2 * m_size));
    m_blocks.emplace_back(new char16_t[size]);
    m_free = m_blocks.back().get();
    m_left = m_size = size;
  }
  std::copy(text.begin(), text.end(), m_free);
  const std::u16string_view kept(m_free, text.size());
  m_free += text.size();
  m_left -= text.size();
  return kept;
}

std::u16string_view SortKeyTexts::KeepRepeated(std::u16string_view text) {
  if (text != m_repeated) m_repeated = Keep(text);
  return m_repeated;
}

void SharedKeyStart::Add(std::u16string_view value) {
  if (values++ == 0) {
    first = value;
    alike = same = value.size();
    return;
  }
  if (alike == 0) return;
  const size_t limit = std::min(alike, value.size());
  size_t i = 0;
  for (const size_t sameLimit = std::min(same, limit); i < sameLimit && value[i] == first[i];) ++i;
  same = i;
  while (i < limit && UpperOf(value[i]) == UpperOf(first[i])) ++i;
  alike = i;
}

RowSortKey MakeRowSortKey(CUB_ListBrowserItem* row, const CUB_ListBrowserColumn& column, SortKeyTexts& texts,
                          RowSortKeyContext* context, const RowSortValues* known) {
  RowSortKey made;
  // A text value joins the start the context's values share while it is at hand.
  const bool typeFirst = column.sortState == kSortTypeThenAscending || column.sortState == kSortTypeThenDescending ||
                         column.sortState == kSortKeepOrder;
  if (!row) {
    if (context && column.sortType == kSortString) context->start.Add({});
    return made;
  }
  IUB_ProviderItem* item = row->Item();
  // The values are read where they lie; a text column keeps a copy of its value in the sort's texts, as number
  // and date columns compare by what is read from it.
  StringObjectPtr readValue, readType;
  if (!known || !known->haveKey) readValue = PropertyValue(item, column.propertyName);
  if (!known || !known->haveType) readType = list::ItemText(item, u"Type");
  const char16_t* value = (known && known->haveKey ? known->key : readValue).GetText();
  if (!value) value = u"";
  const char16_t* typeText = (known && known->haveType ? known->type : readType).GetText();
  const std::u16string_view type = typeText ? std::u16string_view(typeText) : std::u16string_view();
  made.type = texts.KeepRepeated(type);
  if (CUB_ListBrowserItem* parent = row->Parent()) {
    if (context && context->parent == parent) {
      made.parentIsLibrary = context->parentIsLibrary;
    } else {
      made.parentIsLibrary = text::EqualNoCase(PropertyText(parent->Item(), u"Type"), u"Library");
      if (context) {
        context->parent = parent;
        context->parentIsLibrary = made.parentIsLibrary;
      }
    }
  }
  std::u16string joined;
  if (typeFirst) {
    // Drives sort by the order they give themselves, not by their labels.
    StringObjectPtr sortOn;
    if (text::EqualNoCase(type, DriveType())) {
      sortOn = list::ItemText(item, u"SortOn");
      value = sortOn.GetText() ? sortOn.GetText() : u"";
    }
    joined.assign(type).append(value);
    value = joined.c_str();
  }
  made.category = CategoryRank(type);
  if (column.sortType == kSortNumeric)
    made.number = LeadingNumber(value);
  else if (column.sortType == kSortDate)
    made.hasDate = ShrParseDateTime(value, &made.date) != 0;
  else if (column.sortType == kSortString)
    made.key = texts.Keep(value);
  if (context && column.sortType == kSortString)
    context->start.Add(made.key.substr(typeFirst ? std::min(made.type.size(), made.key.size()) : 0));
  return made;
}

int CompareRowSortKeys(const RowSortKey& first, const RowSortKey& second, const CUB_ListBrowserColumn& column) {
  LONG state = column.sortState;
  // NOTE: a "Drive" row is ranked like every other type here, with the rest. Leaving the rank out only when
  // the first row is a drive would order a drive and a folder by label one way round and by rank the other,
  // which no sort can keep; drives among themselves still order by their values.
  bool byCategory = (state == kSortAscending || state == kSortDescending) && column.sortType == kSortString &&
                    !first.parentIsLibrary && !second.parentIsLibrary && first.type != second.type;
  if (byCategory) {
    // Types of one category fall through to their values, so that the order stays a total one.
    if (int order = Order(first.category, second.category))
      return state == kSortDescending ? -order : order;
  }
  int order = 0;
  switch (column.sortType) {
    case kSortString:
      order = CompareTexts(first, second);
      break;
    case kSortNumeric:
      if (state != kSortAscending && state != kSortDescending) return 0;
      order = Order(first.number, second.number);
      break;
    case kSortDate:
      if (state != kSortAscending && state != kSortDescending) return 0;
      // A value that is no date comes before every date, so that it has one place in the order.
      order = Order(first.hasDate, second.hasDate);
      if (order == 0 && first.hasDate) order = Sign(ShrCompareTime(&first.date, &second.date));
      break;
    default:
      return 0;
  }
  if (IsAscending(state)) return order;
  if (IsDescending(state)) return -order;
  return 0;
}

namespace {

// What the sort of tens of thousands of rows mostly compares: small records side by side, with the first
// characters of each upper-cased value (or the number, or the date as one number) and a number for each type,
// so that the full keys are read only when these tie. Four records fill two cache lines.
struct PackedRowKey {
  TextHead head;     // string columns: the upper-cased value's first characters after those every value shares
                     // (and after the type where it comes first); number and date columns: the value as one
                     // number, in the value's order
  uint32_t type;     // the exact type's number among the rows' types
  uint32_t place;    // the key's place before the sort
  uint8_t category;
  bool parentIsLibrary;
  bool exact;        // the record orders the value fully: a date with every field in its packed range, a text
                     // whose rest fits the head in plain letters (after a start written alike in every value)
  uint8_t lowerCase; // exact texts: which characters of the head were lower case, the first one highest
};
static_assert(sizeof(PackedRowKey) <= 32);

// A date as one number in the order ShrCompareTime gives, after every value that is no date; false when a field
// lies outside the bits it is given.
bool PackDate(const RowSortKey& key, uint64_t& packed) {
  packed = 0;
  if (!key.hasDate) return true;
  const ShrTime& date = key.date;
  const int fields[] = {date.month, date.day, date.hour, date.minute, date.second};
  constexpr int kBits[] = {4, 5, 5, 6, 6};
  if (date.year < 0 || date.year >= (1 << 20)) return false;
  packed = static_cast<uint64_t>(date.year);
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (fields[i] < 0 || fields[i] >= (1 << kBits[i])) return false;
    packed = (packed << kBits[i]) | static_cast<uint64_t>(fields[i]);
  }
  packed |= uint64_t{1} << 62;
  return true;
}

// The characters every text value shares at its start, upper-cased (after the type where it comes first): the
// heads are taken after them, so that values that all begin alike ("comment 17", "comment 5") differ in their
// heads. sameCase: the shared start is written alike in every value, not only alike but for case.
struct SharedStart {
  size_t length = 0;
  bool sameCase = false;
};

size_t TypeSkip(const RowSortKey& key, bool typeFirst) {
  return typeFirst ? std::min(key.type.size(), key.key.size()) : 0;
}

SharedStart SharedStartOf(const std::vector<RowSortKey>& keys, bool typeFirst) {
  if (keys.empty()) return {};
  SharedKeyStart start;
  for (size_t at = 0; at < keys.size() && (at == 0 || start.alike > 0); ++at)
    start.Add(std::u16string_view(keys[at].key).substr(TypeSkip(keys[at], typeFirst)));
  return {start.alike, start.same >= start.alike};
}

PackedRowKey Pack(const RowSortKey& key, uint32_t place, uint32_t type, bool typeFirst, LONG sortType,
                  const SharedStart& shared) {
  PackedRowKey packed = {};
  packed.place = place;
  packed.type = type;
  packed.category = static_cast<uint8_t>(key.category);
  packed.parentIsLibrary = key.parentIsLibrary;
  packed.exact = true;
  if (sortType == kSortNumeric) {
    // Biased, so that the numbers order as unsigned ones.
    packed.head.words[0] = static_cast<uint64_t>(static_cast<int64_t>(key.number)) ^ (uint64_t{1} << 63);
  } else if (sortType == kSortDate) {
    packed.exact = PackDate(key, packed.head.words[0]);
  } else {
    // Upper-casing goes character by character, so the type's characters lead the upper-cased key.
    const std::u16string_view rest = std::u16string_view(key.key).substr(TypeSkip(key, typeFirst) + shared.length);
    packed.head = FoldedHead(rest);
    // A rest of a few plain characters is told apart from another by the head, and when the heads tie, by the
    // case of each letter: lower case comes after upper case where the texts are compared as written.
    packed.exact = shared.sameCase && rest.size() <= TextHead::kCharacters;
    for (size_t at = 0; at < rest.size() && packed.exact; ++at) {
      if (rest[at] >= 0x80) packed.exact = false;
      else if (rest[at] >= u'a' && rest[at] <= u'z')
        packed.lowerCase |= static_cast<uint8_t>(0x80u >> at);
    }
  }
  return packed;
}

}  // namespace

std::vector<int> SortedRowOrder(const std::vector<RowSortKey>& keys, const std::vector<int>& rowOfKey,
                                const CUB_ListBrowserColumn& column, const RowSortKeyContext* made) {
  LONG state = column.sortState;
  bool typeFirst = state == kSortTypeThenAscending || state == kSortTypeThenDescending || state == kSortKeepOrder;
  std::unordered_map<std::u16string_view, uint32_t> typeNumbers;
  // Packed as each key is read, straight into its row's place: the stable sort then keeps equal rows in
  // their order, while the keys are read once, in the order they were made.
  SharedStart shared;
  if (column.sortType == kSortString && made && made->start.values == keys.size())
    shared = {made->start.alike, made->start.same >= made->start.alike};
  else if (column.sortType == kSortString)
    shared = SharedStartOf(keys, typeFirst);
  std::vector<PackedRowKey> packed(keys.size());
  for (size_t at = 0; at < keys.size(); ++at) {
    auto number = typeNumbers.try_emplace(keys[at].type, static_cast<uint32_t>(typeNumbers.size())).first->second;
    packed[static_cast<size_t>(rowOfKey[at])] =
        Pack(keys[at], static_cast<uint32_t>(at), number, typeFirst, column.sortType, shared);
  }
  bool ordered = IsAscending(state) || IsDescending(state);
  bool plain = state == kSortAscending || state == kSortDescending;
  int direction = IsDescending(state) ? -1 : 1;
  // The same answers as CompareRowSortKeys, from the records where they tell it.
  auto before = [&](const PackedRowKey& a, const PackedRowKey& b) {
    if (!ordered) return false;
    if (plain && column.sortType == kSortString && !a.parentIsLibrary && !b.parentIsLibrary && a.type != b.type &&
        a.category != b.category)
      return direction * Order(a.category, b.category) < 0;
    int order = 0;
    switch (column.sortType) {
      case kSortString:
        // Values after different types, or whose first characters tie and go on or are not plain, are
        // compared in full.
        if (typeFirst && a.type != b.type) return CompareRowSortKeys(keys[a.place], keys[b.place], column) < 0;
        order = a.head.Compare(b.head);
        if (order == 0) {
          if (!a.exact || !b.exact) return CompareRowSortKeys(keys[a.place], keys[b.place], column) < 0;
          order = Order(a.lowerCase, b.lowerCase);
        }
        break;
      case kSortNumeric:
        if (!plain) return false;
        order = a.head.Compare(b.head);
        break;
      case kSortDate:
        if (!plain) return false;
        if (!a.exact || !b.exact) return CompareRowSortKeys(keys[a.place], keys[b.place], column) < 0;
        order = a.head.Compare(b.head);
        break;
      default:
        return false;
    }
    return direction * order < 0;
  };
  // Rows mostly come in the order asked for already (a listing arrives sorted by name): a look along them
  // finds that, and then the stable sort would leave every row where it is.
  bool inOrder = true;
  for (size_t at = 1; at < packed.size() && inOrder; ++at) inOrder = !before(packed[at], packed[at - 1]);
  if (!inOrder) std::stable_sort(packed.begin(), packed.end(), before);
  std::vector<int> order;
  order.reserve(packed.size());
  for (const PackedRowKey& key : packed) order.push_back(rowOfKey[key.place]);
  return order;
}

}  // namespace qxlib

extern "C" __attribute__((visibility("default"))) int UBListViewCompareFunction(LPARAM row1, LPARAM row2,
                                                                                LPARAM column) {
  auto* first = reinterpret_cast<CUB_ListBrowserItem*>(row1);
  auto* second = reinterpret_cast<CUB_ListBrowserItem*>(row2);
  auto* sortedOn = reinterpret_cast<const CUB_ListBrowserColumn*>(column);
  if (!first || !second || !sortedOn) return 0;
  // The browser's own sort made every row's key beforehand; any other caller gets them made here.
  if (first->SortKey() && second->SortKey())
    return qxlib::CompareRowSortKeys(*first->SortKey(), *second->SortKey(), *sortedOn);
  qxlib::SortKeyTexts texts;
  return qxlib::CompareRowSortKeys(qxlib::MakeRowSortKey(first, *sortedOn, texts),
                                   qxlib::MakeRowSortKey(second, *sortedOn, texts), *sortedOn);
}
