// objects.h - the reference-counted string, collection, name-to-value set and keyed-table objects.
//
// Callers reach these objects by slot, so the order of the virtual functions below is fixed: slot 0
// QueryInterface, 1 AddRef, 2 Release, then the numbered operations. Slots marked "unused" keep the
// layout and answer E_NOTIMPL. Every object starts with one reference, owned by its creator.
#pragma once

#include <windows.h>  // IUnknown and IID_IUnknown come from the platform's COM basics

#include "qxshr190/memory.h"

// {F7FD70C3-4277-44B7-A0CD-4079DFF4C321}
inline constexpr IID IID_IStringObject = {0xF7FD70C3, 0x4277, 0x44B7, {0xA0, 0xCD, 0x40, 0x79, 0xDF, 0xF4, 0xC3, 0x21}};
// {FCB1C6C5-7FD8-476E-871B-AFD7356CE105}
inline constexpr IID IID_ICollectionObject = {
    0xFCB1C6C5, 0x7FD8, 0x476E, {0x87, 0x1B, 0xAF, 0xD7, 0x35, 0x6C, 0xE1, 0x05}};
// {BC53A8D2-ABA5-49D2-A9F9-DBAA846AFD02}
inline constexpr IID IID_IEnumObjects = {0xBC53A8D2, 0xABA5, 0x49D2, {0xA9, 0xF9, 0xDB, 0xAA, 0x84, 0x6A, 0xFD, 0x02}};
// {F5148ADE-B489-4034-8664-ACDC11AF7200}
inline constexpr IID IID_IPropertySetObject = {
    0xF5148ADE, 0xB489, 0x4034, {0x86, 0x64, 0xAC, 0xDC, 0x11, 0xAF, 0x72, 0x00}};
// {6668E7DA-2A60-4033-AFFC-5F9E57B5B018}
inline constexpr IID IID_IKeyedCollectionObject = {
    0x6668E7DA, 0x2A60, 0x4033, {0xAF, 0xFC, 0x5F, 0x9E, 0x57, 0xB5, 0xB0, 0x18}};

// An immutable, counted UTF-16 string. Operations that change text give a new object with one reference.
struct IStringObject : IUnknown {
  // 3: exact comparison, character by character; *result is 0 when equal, 1 otherwise.
  virtual HRESULT Compare(IStringObject* other, LONG* result) = 0;
  // 4: ordinal ordering; *result is negative, 0 or positive.
  virtual HRESULT CompareOrder(IStringObject* other, LONG* result) = 0;
  // 5: the characters, null-terminated, valid while the object lives.
  virtual HRESULT GetBuffer(LPCWSTR* text) = 0;
  // 6: the number of characters.
  virtual HRESULT GetLength(ULONG* length) = 0;
  // 7: one character; E_INVALIDARG past the end.
  virtual HRESULT GetCharAt(ULONG index, WCHAR* character) = 0;
  // 8: count characters from start (cut at the end); E_INVALIDARG when start lies past the end.
  virtual HRESULT Substring(ULONG start, ULONG count, IStringObject** out) = 0;
  // 9: this text followed by the other's.
  virtual HRESULT Concat(IStringObject* other, IStringObject** out) = 0;
  // 10: the position of the search text from start on, counted from 1; 0 and S_FALSE when absent.
  virtual HRESULT Find(ULONG start, IStringObject* search, LONG* position) = 0;
  // 11: the lower-case form, for comparisons that ignore case.
  virtual HRESULT Normalize(IStringObject** out) = 0;
  // 12: the text without the first count occurrences of the character (count -1: all of them).
  virtual HRESULT RemoveChar(WCHAR character, LONG count, IStringObject** out) = 0;
  // 13: the text without any of the given characters at its end (where 1), start (2) or both (3).
  virtual HRESULT Trim(LPCWSTR characters, LONG where, IStringObject** out) = 0;
  // 14: for a URL, the same URL with its parameters in name order, so that URLs naming the same parts
  // give the same key; any other text is its own key.
  virtual HRESULT UrlKey(IStringObject** out) = 0;
};

// Enumerates objects one at a time; each one handed out carries a reference for the caller.
struct IEnumObjects : IUnknown {
  // 3: up to count objects; S_OK when all were given, S_FALSE when fewer (none at the end).
  virtual HRESULT Next(ULONG count, IUnknown** out, ULONG* fetched) = 0;
  // 4
  virtual HRESULT Skip(ULONG count) = 0;
  // 5: back to the first object.
  virtual HRESULT Reset() = 0;
  // 6: a second enumerator at the same place.
  virtual HRESULT Clone(IEnumObjects** out) = 0;
};

// An ordered collection of object references.
struct ICollectionObject : IUnknown {
  virtual HRESULT Unused3() = 0;
  // 4: adds a reference to the element and puts it last.
  virtual HRESULT Append(IUnknown* element) = 0;
  // 5: the first element (referenced); S_FALSE and null when the collection is empty.
  virtual HRESULT First(IUnknown** out) = 0;
  virtual HRESULT Unused6() = 0;
  virtual HRESULT Unused7() = 0;
  virtual HRESULT Unused8() = 0;
  virtual HRESULT Unused9() = 0;
  virtual HRESULT Unused10() = 0;
  // 11: takes the very element out and releases it; S_FALSE when it is not held.
  virtual HRESULT Remove(IUnknown* element) = 0;
  // 12: S_OK when the very element is held, S_FALSE otherwise.
  virtual HRESULT Find(IUnknown* element) = 0;
  // 13: an enumerator over the elements as they are now; later changes do not affect it.
  virtual HRESULT Enumerate(IEnumObjects** out) = 0;
  // 14
  virtual HRESULT Count(ULONG* count) = 0;
  virtual HRESULT Unused15() = 0;
  // 16: releases every element.
  virtual HRESULT RemoveAll() = 0;
};

// Names (case-sensitive text) to object references, in the order the names were first set.
struct IPropertySetObject : IUnknown {
  // 3: replaces the value of a name that is present, keeping its place.
  virtual HRESULT Set(LPCWSTR name, IUnknown* value) = 0;
  virtual HRESULT Unused4() = 0;
  // 5: S_FALSE when the name is absent.
  virtual HRESULT Remove(LPCWSTR name) = 0;
  virtual HRESULT Unused6() = 0;
  virtual HRESULT Unused7() = 0;
  // 8: the value, referenced; E_FAIL and null when the name is absent.
  virtual HRESULT Get(LPCWSTR name, IUnknown** value) = 0;
  virtual HRESULT Unused9() = 0;
  virtual HRESULT Unused10() = 0;
  // 11: the names as string objects, in order, as they are now.
  virtual HRESULT EnumKeys(IEnumObjects** out) = 0;
  virtual HRESULT Unused12() = 0;
  virtual HRESULT Unused13() = 0;
  // 14: releases every value.
  virtual HRESULT Clear() = 0;
};

// String-object keys (compared as the table was made) to object references.
struct IKeyedCollectionObject : IUnknown {
  // 3: takes its own reference to the value; replaces the value of a key that is present.
  virtual HRESULT Insert(IStringObject* key, IUnknown* value) = 0;
  // 4: the value, referenced; E_FAIL and null when the key is absent.
  virtual HRESULT Lookup(IStringObject* key, IUnknown** value) = 0;
  // 5: S_FALSE when the key is absent.
  virtual HRESULT Remove(IStringObject* key) = 0;
  // 6: the values in the order their keys were first inserted, as they are now.
  virtual HRESULT Enumerate(IEnumObjects** out) = 0;
  // 7
  virtual HRESULT Count(ULONG* count) = 0;
  // 8
  virtual HRESULT RemoveAll() = 0;
  // 9: the keys as string objects, in the order of Enumerate, as first spelled, as they are now.
  virtual HRESULT EnumerateKeys(IEnumObjects** out) = 0;
};

// A string object with a copy of the text. E_POINTER for a null text or out.
SHRAPI HRESULT ShrStringCreate(LPCWSTR text, IStringObject** out);
SHRAPI HRESULT ShrStringCreateEmpty(IStringObject** out);
SHRAPI HRESULT ShrCollectionCreate(ICollectionObject** out);
SHRAPI HRESULT ShrPropertySetCreate(IPropertySetObject** out);
// Two role names for one service: a keyed table of objects, or null. The bucket count is a sizing hint; with
// the flag kShrKeysIgnoreCase keys compare without regard to letter case, else exactly.
inline constexpr DWORD kShrKeysIgnoreCase = 0x1;
SHRAPI IKeyedCollectionObject* ShrObjectTableCreate(ULONG buckets, DWORD flags);
SHRAPI IKeyedCollectionObject* ShrKeyedCollectionCreate(ULONG buckets, DWORD flags);

// A table of distinct texts. The table keeps copies of its keys. Keys compare with the callback when one is
// given (negative, 0 or positive, like lstrcmpW), else exactly; the key kind is the caller's label for the
// form of its keys and changes nothing here.
typedef int (*ShrTableCompare)(LPCWSTR a, LPCWSTR b);
struct ShrTable;
SHRAPI ShrTable* ShrTableCreate(DWORD keyKind, ShrTableCompare compare, DWORD flags, DWORD reserved, ShrPool* pool,
                                DWORD reserved2);
// 1 when the key was added, 2 when it was present already, -1 on failure.
SHRAPI int ShrTableInsert(ShrTable* table, LPCWSTR key);
// Makes room for count keys in all, so that adding up to that many allocates nothing but their copies; keys
// present stay, and a count below them changes nothing. FALSE when the room could not be had.
SHRAPI BOOL ShrTableReserve(ShrTable* table, ULONG count);
// The table's copy of an equal key, or null.
SHRAPI LPCWSTR ShrTableFind(ShrTable* table, LPCWSTR key);
SHRAPI void ShrTableDestroy(ShrTable* table);
