// string_object_ptr.h - a holder of one reference to an IDE string object, with the text operations callers
// use without touching references.
#pragma once

#include <windows.h>

#include <utility>

#include <qxshr190/objects.h>

#include "framework/holders/interface_ptr.h"

class StringObjectPtr {
 public:
  // Picks the constructor that hands the caller's text to the string service without a copy of its own.
  struct DirectText {};

  StringObjectPtr() = default;
  // A string object from a copy of the text; empty for a null text or when it cannot be made.
  explicit StringObjectPtr(LPCWSTR text);
  StringObjectPtr(LPCWSTR text, DirectText);

  // A string object of the text that is kept for the rest of the process and lent to the caller, for the
  // few fixed texts passed again and again (property names): string objects never change, so one serves
  // every caller. Null for a null text, when it cannot be made, or once too many texts are kept.
  static IStringObject* Kept(LPCWSTR text);

  // Takes over the caller's reference.
  static StringObjectPtr Adopt(IStringObject* object);
  // Adds a reference of its own.
  static StringObjectPtr Share(IStringObject* object);

  void Reset() { m_object.Reset(); }
  IStringObject* Get() const { return m_object.Get(); }
  explicit operator bool() const { return static_cast<bool>(m_object); }
  // For out parameters: empties the holder and gives the slot the callee fills.
  IStringObject** Out() { return m_object.Out(); }

  // The characters of the held string, valid while it is held; null when empty.
  LPCWSTR GetText() const;
  // Holds a new string made from the text (empty for null or on failure); the text may be the held one's.
  // Returns a copy of the holder.
  StringObjectPtr Assign(LPCWSTR text);
  StringObjectPtr AssignFromText(LPCWSTR text);

  // Exact comparison. An empty holder equals only an empty holder.
  bool Equals(const StringObjectPtr& other) const;
  bool NotEquals(const StringObjectPtr& other) const { return !Equals(other); }

  // A new holder with this text followed by the other's; the operands stay as they are. An empty operand
  // contributes nothing: the result shares the other operand's object.
  StringObjectPtr Concat(const StringObjectPtr& other) const;
  // This holder takes the concatenation with the other's text and a copy of it is returned. When the
  // concatenation fails the holder is emptied, as is the copy.
  StringObjectPtr Append(const StringObjectPtr& other);

  // The character at index; 0 when empty or past the end.
  WCHAR GetCharAt(ULONG index) const;
  // The number of characters; 0 and S_OK when empty.
  HRESULT GetLength(ULONG* count) const;
  // A BSTR the caller frees with SysFreeString; null when empty or of length 0.
  BSTR ToBSTR() const;

 private:
  explicit StringObjectPtr(InterfacePtr<IStringObject> object) : m_object(std::move(object)) {}

  InterfacePtr<IStringObject> m_object;
};
