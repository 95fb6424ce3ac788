// collation.cpp - the linguistic order: the Unicode root collation (accented letters beside their base letter,
// symbols in their collation order, digits before letters, case only between otherwise equal texts), with hyphen
// and apostrophe ignored as word sort does, so that "coop" and "co-op" stay together.
#include "kernel/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win/text.h"

namespace platform::kernel {
namespace {

bool IsWordSortIgnorable(char16_t c) { return c == u'-' || c == u'\''; }

class LinguisticOrder {
 public:
  LinguisticOrder() {
    UErrorCode status = U_ZERO_ERROR;
    m_caseSensitive.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) m_ignoringCase.reset(m_caseSensitive->clone());
    if (U_FAILURE(status) || !m_caseSensitive || !m_ignoringCase) {
      std::fprintf(stderr, "collation: no Unicode collation (%s); texts sort by code point\n", u_errorName(status));
      m_caseSensitive.reset();
      m_ignoringCase.reset();
      return;
    }
    m_caseSensitive->setStrength(icu::Collator::TERTIARY);
    m_ignoringCase->setStrength(icu::Collator::SECONDARY);  // accents still count, case does not
    RankPlainCharacters();
  }

  int ByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
    const icu::Collator* collator = ignoreCase ? m_ignoringCase.get() : m_caseSensitive.get();
    if (!collator) return ignoreCase ? text::CompareNoCase(a, b) : a.compare(b);
    auto ignorable = [](std::u16string_view s) { return std::any_of(s.begin(), s.end(), IsWordSortIgnorable); };
    if (ignorable(a) || ignorable(b)) {
      if (int order = Ask(*collator, Without(a), Without(b))) return order;
    }
    return Ask(*collator, a, b);
  }

  LinguisticKey KeyOf(std::u16string_view s) const {
    LinguisticKey key;
    if (!m_caseSensitive) return key;  // without the collator the texts compare otherwise
    // Locals, so that the stores of ranks do not make the compiler reload the table and the text.
    uint8_t ranks[LinguisticKey::kCapacity] = {};
    size_t length = 0;
    const uint8_t* table = m_rank.data();
    const char16_t* text = s.data();
    const size_t size = s.size();
    bool plain = true;
    size_t i = 0;
    for (; i < size; ++i) {
      char16_t c = text[i];
      uint8_t rank = c < m_rank.size() ? table[c] : 0;
      if (!rank) break;
      if (rank == kIgnored) {
        plain = false;
        continue;
      }
      if (length == LinguisticKey::kCapacity) break;
      plain = plain && c < 0x80;
      ranks[length++] = rank;
    }
    std::memcpy(key.ranks, ranks, sizeof(ranks));
    key.length = static_cast<uint8_t>(length);
    key.complete = i == size;
    key.plain = key.complete && plain;
    return key;
  }

  int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
    int order = 0;
    if (m_caseSensitive && ComparePlain(a, b, ignoreCase, &order)) return order;
    return ByCollator(a, b, ignoreCase);
  }

 private:
  static std::u16string Without(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s)
      if (!IsWordSortIgnorable(c)) out += c;
    return out;
  }

  static int Ask(const icu::Collator& collator, std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = collator.compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                          static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    return r == UCOL_LESS ? -1 : r == UCOL_EQUAL ? 0 : 1;
  }

  // The shortcut: most names are Latin letters, digits and a few symbols, and most pairs differ in their letters
  // before anything else. Each printable ASCII character is one collation element, and so is a Latin accented
  // letter at the primary level (its base letter's), so comparing primary ranks position by position, skipping
  // hyphen and apostrophe, answers as the collator does wherever the texts differ there. Ties, and characters
  // without a rank, go to the collator (except plain ASCII ties: length, then case, lower case first). The ranks
  // come from the collator itself.
  void RankPlainCharacters() {
    std::vector<char16_t> plain;
    for (char16_t c = 0x20; c < 0x7F; ++c)
      if (!IsWordSortIgnorable(c)) plain.push_back(c);
    std::unique_ptr<icu::Collator> primary(m_caseSensitive->clone());
    primary->setStrength(icu::Collator::PRIMARY);
    auto ask = [&](char16_t x, char16_t y) { return Ask(*primary, {&x, 1}, {&y, 1}); };
    std::stable_sort(plain.begin(), plain.end(), [&](char16_t x, char16_t y) { return ask(x, y) < 0; });
    uint8_t rank = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      if (i == 0 || ask(plain[i - 1], plain[i]) != 0) ++rank;
      m_rank[plain[i]] = rank;
    }
    m_rank[u'-'] = m_rank[u'\''] = kIgnored;
    // Accented letters take their base letter's rank when the collator says they sort with it (not ß, ø, æ).
    for (char16_t c = 0xC0; c < m_rank.size(); ++c)
      for (char16_t base = u'a'; base <= u'z' && !m_rank[c]; ++base)
        if (ask(c, base) == 0) m_rank[c] = m_rank[base];
  }

  uint8_t RankOf(char16_t c) const { return c < m_rank.size() ? m_rank[c] : 0; }

  // False when the texts are not plain enough to decide here.
  bool ComparePlain(std::u16string_view a, std::u16string_view b, bool ignoreCase, int* order) const {
    size_t i = 0, j = 0;
    bool ascii = true;  // no accented letter, hyphen or apostrophe seen
    for (;;) {
      if (i < a.size() && j < b.size() && a[i] == b[j] && a[i] < 0x80) {  // the common prefix of names, cheaply
        uint8_t rank = m_rank[a[i]];
        if (!rank) return false;
        ascii = ascii && rank != kIgnored;
        ++i, ++j;
        continue;
      }
      for (; i < a.size() && RankOf(a[i]) == kIgnored; ++i) ascii = false;
      for (; j < b.size() && RankOf(b[j]) == kIgnored; ++j) ascii = false;
      if (i == a.size() || j == b.size()) break;
      uint8_t x = RankOf(a[i]), y = RankOf(b[j]);
      if (!x || !y) return false;
      if (x != y) {
        *order = x < y ? -1 : 1;
        return true;
      }
      ascii = ascii && a[i] < 0x80 && b[j] < 0x80;
      ++i, ++j;
    }
    if (i < a.size() || j < b.size()) {
      // The other text ended: a character with a rank here means more letters, and the shorter text comes first.
      if (!RankOf(i < a.size() ? a[i] : b[j])) return false;
      *order = i < a.size() ? 1 : -1;
      return true;
    }
    if (!ascii) return false;  // accents, hyphens or apostrophes decide a tie: the collator knows how
    *order = 0;
    if (ignoreCase) return true;
    for (size_t k = 0; k < a.size(); ++k)
      if (a[k] != b[k]) {
        *order = a[k] >= u'a' && a[k] <= u'z' ? -1 : 1;
        return true;
      }
    return true;
  }

  static constexpr uint8_t kIgnored = 0xFF;
  std::unique_ptr<icu::Collator> m_caseSensitive;
  std::unique_ptr<icu::Collator> m_ignoringCase;
  std::array<uint8_t, 0x180> m_rank{};  // 0: no rank, the collator decides
};

const LinguisticOrder& SharedLinguisticOrder() {
  // Never destroyed: texts may be compared while the process exits. Comparing is const, so threads share it.
  static const auto* order = new LinguisticOrder;
  return *order;
}

}  // namespace

int CompareByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return SharedLinguisticOrder().ByCollator(a, b, ignoreCase);
}

LinguisticKey LinguisticKeyOf(std::u16string_view text) { return SharedLinguisticOrder().KeyOf(text); }

}  // namespace platform::kernel

namespace text {

int CompareLinguistic(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return platform::kernel::SharedLinguisticOrder().Compare(a, b, ignoreCase);
}

}  // namespace text
