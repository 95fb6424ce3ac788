// object_type_configuration.h - CUB_ObjectTypeConfiguration: one rule of a browser's object-type
// configuration: a type name, the child types shown under items of that type, the wildcard pattern their
// members must match, and a response word.
#pragma once

#include <windows.h>

#include <string_view>

#include <qxshr190.h>

#include "framework/holders/list_object_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "framework/holders/string_object_ptr.h"

// The response word of an entry: "None", "Select" or "Root".
enum ObjectTypeResponse : LONG {
  kObjectTypeResponseNone = 0,
  kObjectTypeResponseSelect = 1,
  kObjectTypeResponseRoot = 2,
};

// Counted and shared: the browser's maps and every caller hold the one entry. The count starts at 0, so the
// first holder's AddRef makes it 1; an entry that was never held (one Parse rejected) is deleted directly.
class CUB_ObjectTypeConfiguration final : public IUnknown, public qxlib::SharedAllocation {
 public:
  // Empty strings for type name, expression and compiled pattern, response None, no child types.
  CUB_ObjectTypeConfiguration();
  // Keeps a reference to the type name; the pattern is converted as SetPattern does. When the conversion
  // fails, the compiled pattern holds the pattern as given (and matches nothing).
  CUB_ObjectTypeConfiguration(IStringObject* typeName, LONG response, IStringObject* pattern);
  CUB_ObjectTypeConfiguration(const CUB_ObjectTypeConfiguration&) = delete;
  CUB_ObjectTypeConfiguration& operator=(const CUB_ObjectTypeConfiguration&) = delete;
  ~CUB_ObjectTypeConfiguration();

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // Reads one entry "type,response,pattern[,child type...]" whose fields are separated by runs of ",", ";"
  // and line feeds. TRUE only when the first three fields are there and all of them were taken.
  BOOL Parse(std::u16string_view entry);
  // Converts the wildcard pattern into an anchored expression and compiles it; on failure nothing changes.
  BOOL SetPattern(IStringObject* pattern);

  // TRUE when a child type equal to the name is listed.
  BOOL ShowsChildType(IStringObject* typeName) const;
  // Lists the child type after the others; E_POINTER when there is no list.
  HRESULT AppendChildType(IStringObject* typeName);
  // Takes the first equal child type out of the list.
  void RemoveChildType(IStringObject* typeName);
  // TRUE when the compiled pattern matches the text.
  BOOL MatchesPattern(IStringObject* text) const;

  const StringObjectPtr& TypeName() const { return m_typeName; }
  LONG Response() const { return m_response; }
  const StringObjectPtr& Expression() const { return m_expression; }
  const StringObjectPtr& CompiledPattern() const { return m_compiledPattern; }
  ICollectionObject* ChildTypes() const { return m_childTypes.Get(); }
  // The pattern field exactly as written; empty unless the entry was parsed from text.
  const StringObjectPtr& SourcePattern() const { return m_sourcePattern; }

 private:
  StringObjectPtr m_typeName;
  LONG m_response = kObjectTypeResponseNone;
  StringObjectPtr m_expression;
  StringObjectPtr m_compiledPattern;
  ListObjectPtr m_childTypes;
  LONG m_refs = 0;
  StringObjectPtr m_sourcePattern;
};

namespace qxlib {

// The anchored expression for a wildcard pattern: "*" any run of characters, "?" any one character, every
// other character literally (the expression's own special characters are escaped). Null when no memory.
StringObjectPtr WildcardToPattern(LPCWSTR wildcard);

}  // namespace qxlib
