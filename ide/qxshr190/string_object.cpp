// string_object.cpp - the immutable, counted UTF-16 string object.
#include "string_object.h"

#include <new>

#include "url_text.h"

namespace shr {
namespace {

// Counted UTF-16 strings behind IStringObject, whose text does not change once built. An operation
// that yields text leaves its operands alone: it works on a view or a temporary std::u16string,
// and Give has MakeString copy the outcome into a new object. String arguments are read with
// TextOf, which goes through the interface rather than this class's layout. Methods that build a
// temporary string run inside Guarded, while Substring and Trim only narrow a view and call Give
// directly.
class StringObject final : public RefCounted<IStringObject, &IID_IStringObject> {
 public:
  // The characters sit right behind the object, in the same block: one allocation per string, and its text
  // is read from the lines the object is read from.
  static StringObject* Make(std::u16string_view text) {
    // The extra character is the terminator: "abc" takes sizeof(StringObject) plus 8 bytes.
    void* block = ::operator new(sizeof(StringObject) + (text.size() + 1) * sizeof(char16_t), std::nothrow);
    return block ? new (block) StringObject(text) : nullptr;
  }
  // Pairs with the raw ::operator new in Make. The block is larger than sizeof(StringObject), so
  // it is freed by address alone, and the characters go with it.
  static void operator delete(void* block) { ::operator delete(block); }

  // Tells equality only, 0 or 1; CompareOrder gives the direction. A null argument fails but still
  // leaves 1, "different", in the result.
  HRESULT Compare(IStringObject* other, LONG* result) override {
    if (!result) return E_POINTER;
    *result = 1;
    if (!other) return E_POINTER;
    *result = View() == TextOf(other) ? 0 : 1;
    return S_OK;
  }
  // Orders by UTF-16 unit value, with no locale or case rules: "a" (0x61) against "B" (0x42) gives
  // 1, and a prefix comes before the longer text.
  HRESULT CompareOrder(IStringObject* other, LONG* result) override {
    if (!result) return E_POINTER;
    *result = 1;
    if (!other) return E_POINTER;
    int order = View().compare(TextOf(other));
    *result = order < 0 ? -1 : order > 0 ? 1 : 0;
    return S_OK;
  }
  // Lends a pointer into the object's own block, so it is good only while the object lives. The
  // text may hold zeros inside; GetLength tells where it really ends.
  HRESULT GetBuffer(LPCWSTR* text) override {
    if (!text) return E_POINTER;
    *text = Text();
    return S_OK;
  }
  HRESULT GetLength(ULONG* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<ULONG>(m_length);
    return S_OK;
  }
  HRESULT GetCharAt(ULONG index, WCHAR* character) override {
    if (!character) return E_POINTER;
    // The terminator is out of range too: for "abc" index 3 is refused.
    if (index >= m_length) return E_INVALIDARG;
    *character = Text()[index];
    return S_OK;
  }
  HRESULT Substring(ULONG start, ULONG count, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A start equal to the length passes and gives an empty string. Beyond it substr would throw,
    // and no Guarded surrounds this call.
    if (start > m_length) return E_INVALIDARG;
    // substr cuts the count to what is left: "hello" from 3 with count 10 gives "lo".
    return Give(View().substr(start, count), out);
  }
  HRESULT Concat(IStringObject* other, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!other) return E_POINTER;
    return Guarded([&] {
      std::u16string joined(View());
      joined += TextOf(other);
      return Give(std::move(joined), out);
    });
  }
  // start counts from 0 but position from 1, so that 0 can mean "not found". Searching "abcabc"
  // for "c" from 0 gives 3; passing that 3 back as start resumes just after the match and gives 6.
  HRESULT Find(ULONG start, IStringObject* search, LONG* position) override {
    if (!position) return E_POINTER;
    *position = 0;
    if (!search) return E_POINTER;
    if (start > m_length) return S_FALSE;
    size_t found = View().find(TextOf(search), start);
    if (found == std::u16string_view::npos) return S_FALSE;
    *position = static_cast<LONG>(found) + 1;
    return S_OK;
  }
  HRESULT Normalize(IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] { return Give(text::ToLower(View()), out); });
  }
  HRESULT RemoveChar(WCHAR character, LONG count, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      std::u16string kept;
      kept.reserve(m_length);
      LONG removed = 0;
      for (char16_t c : View()) {
        // A negative count removes every match, otherwise only the first count of them go:
        // "banana" without 'a', count 2, becomes "bnna".
        if (c == character && (count < 0 || removed < count)) {
          ++removed;
          continue;
        }
        kept += c;
      }
      return Give(std::move(kept), out);
    });
  }
  HRESULT Trim(LPCWSTR characters, LONG where, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!characters) return E_POINTER;
    if (where < 1 || where > 3) return E_INVALIDARG;
    std::u16string_view set(characters);
    std::u16string_view rest = View();
    // Bit 1 stands for the end and bit 2 for the start, so 3 trims both: "xxabx" with the set "x"
    // gives "xxab", "abx" and "ab" for 1, 2 and 3.
    if (where & 1) {
      while (!rest.empty() && set.find(rest.back()) != std::u16string_view::npos) rest.remove_suffix(1);
    }
    if (where & 2) {
      while (!rest.empty() && set.find(rest.front()) != std::u16string_view::npos) rest.remove_prefix(1);
    }
    return Give(rest, out);
  }
  HRESULT UrlKey(IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] { return Give(UrlKeyOf(View()), out); });
  }

 private:
  // Writes behind the object, so it may only run in a block sized by Make.
  explicit StringObject(std::u16string_view text) : m_length(text.size()) {
    auto* characters = reinterpret_cast<char16_t*>(this + 1);
    text.copy(characters, text.size());
    characters[text.size()] = u'\0';
  }
  const char16_t* Text() const { return reinterpret_cast<const char16_t*>(this + 1); }
  std::u16string_view View() const { return std::u16string_view(Text(), m_length); }

  static HRESULT Give(std::u16string_view text, IStringObject** out) {
    *out = MakeString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  const size_t m_length;
};

}  // namespace

IStringObject* MakeString(std::u16string_view text) { return StringObject::Make(text); }

// The view borrows the object's buffer, so the caller must keep the object alive while using it. A
// failing getter looks the same as an empty text.
std::u16string_view TextOf(IStringObject* string) {
  if (!string) return {};
  LPCWSTR buffer = nullptr;
  ULONG length = 0;
  if (FAILED(string->GetBuffer(&buffer)) || FAILED(string->GetLength(&length)) || !buffer) return {};
  return std::u16string_view(buffer, length);
}

bool TextOfObject(IUnknown* object, std::u16string& text) {
  if (!object) return false;
  ComRef<IStringObject> string;
  if (FAILED(object->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(string.Out())))) return false;
  // Copied, because the view would depend on an object that only the local reference is known to
  // hold.
  text = TextOf(string.Get());
  return true;
}

}  // namespace shr

SHRAPI HRESULT ShrStringCreate(LPCWSTR text, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!text) return E_POINTER;
  *out = shr::MakeString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

SHRAPI HRESULT ShrStringCreateEmpty(IStringObject** out) { return ShrStringCreate(u"", out); }
