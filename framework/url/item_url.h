// item_url.h - an item URL in its parsed form: a name-to-value set of string objects that can be read,
// changed and written back as text.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/url/url_parts.h"

namespace qxlib {

class ItemUrl {
 public:
  // No parts; IsValid is false until a parse succeeds.
  ItemUrl() = default;

  // Parses the text; on failure the URL is not valid and Status tells why.
  static ItemUrl Parse(IStringObject* url);
  static ItemUrl Parse(LPCWSTR url);
  // An empty set, to build a URL from scratch.
  static ItemUrl Create();

  [[nodiscard]] bool IsValid() const { return static_cast<bool>(m_parts); }
  [[nodiscard]] HRESULT Status() const { return m_status; }
  // The parsed set itself (borrowed); null when not valid.
  [[nodiscard]] IPropertySetObject* Parts() const { return m_parts.Get(); }

  // The value of a part; empty when the part is absent or its value is not a string object.
  [[nodiscard]] StringObjectPtr Get(LPCWSTR name) const;
  // The characters of a part, valid while this URL holds that value; null when the part is absent.
  [[nodiscard]] LPCWSTR GetText(LPCWSTR name) const;
  [[nodiscard]] bool Has(LPCWSTR name) const { return static_cast<bool>(Get(name)); }

  // A part that is present keeps its place and takes the new value.
  HRESULT Set(LPCWSTR name, IStringObject* value);
  HRESULT Set(LPCWSTR name, LPCWSTR value);
  // S_FALSE when the part was absent.
  HRESULT Remove(LPCWSTR name);
  // Removes the part and sets it again, so that the rewritten part comes last and every other part keeps
  // its value and place.
  HRESULT Replace(LPCWSTR name, LPCWSTR value);

  // Writes the parts back as text into a new string object.
  HRESULT Format(IStringObject** out) const;

  // True when both URLs name the same item: each of the identity parts is absent in both or present in
  // both with equal values. A URL that is not valid names no item.
  [[nodiscard]] bool NamesSameItem(const ItemUrl& other) const;
  // A text that two valid URLs share exactly when they name the same item, so that items can be looked up
  // by it instead of being compared one by one; empty when the URL is not valid.
  [[nodiscard]] std::u16string IdentityKey() const;

  // The keys a browser finds a shown item by, read straight from a URL text that holds nothing to decode:
  // the identity key (as IdentityKey gives it) and the "path" and "object" parts. Nothing when the text
  // needs the full parse: an escape ("%"), a parameter that replaces the service or the path, or no service.
  struct TextKeys {
    std::u16string identity;
    std::optional<std::u16string_view> path;    // into the text
    std::optional<std::u16string_view> object;  // into the text
  };
  [[nodiscard]] static std::optional<TextKeys> PlainTextKeys(std::u16string_view url);
  // The same with the identity key appended to a text the caller keeps (which grows only by the key), so
  // that keys worked out one after the other reuse one buffer; the text is unchanged without an answer.
  struct TextKeyParts {
    std::optional<std::u16string_view> path;    // into the URL
    std::optional<std::u16string_view> object;  // into the URL
  };
  [[nodiscard]] static std::optional<TextKeyParts> AppendPlainTextKeys(std::u16string_view url, std::u16string& identity);

 private:
  InterfacePtr<IPropertySetObject> m_parts;
  HRESULT m_status = E_FAIL;
};

// Rewrites one part of a URL text (an item's set-type operation): parse, remove the part, set it, write
// back. The new text goes into out; out stays null on failure.
HRESULT RewriteUrlPart(IStringObject* url, LPCWSTR name, LPCWSTR value, IStringObject** out);

}  // namespace qxlib
