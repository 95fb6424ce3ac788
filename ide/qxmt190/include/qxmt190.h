// qxmt190.h - the IDE's .NET metadata library: the types of an assembly, with their members, as a tree of
// nodes that the browsers walk by operation number; and the .NET assemblies interface by which a target names
// the assemblies it references.
//
// An assembly is read from a metadata text file of our own form (the IDE's own metadata format is a Windows
// one): UTF-8, a byte-order mark allowed, one declaration per line, blanks around it ignored, empty lines and
// lines beginning with "//" skipped.
//
//   assembly <name>                          the first declaration
//   namespace <name>  ...  end namespace     namespaces may nest; their names join with "."
//   class <name>      ...  end class         a type, in a namespace, at the top or in another type
//   struct <name>     ...  end struct        a structure: a type that answers "Struct"
//   enum <name>       ...  end enum          an enumeration: answers "Enum" and holds only fields
//   property <type> <name>                   in a class or a structure
//   method <name>(<arguments>)               in a class or a structure; "returns <type>" may follow
//   field <name>                             in an enumeration; "= <integer>" may follow, else the value is
//                                            one more than the field before (0 for the first)
//   end assembly                             the last declaration: a file that stops before it is refused
//
// Names are letters, digits, "_" and "`"; assembly and namespace names may be dotted. A type's full name is its
// namespaces, its enclosing types and its name, joined with "."; a member's adds its own name. Nesting is at
// most 32 deep. An empty, truncated or binary file, or one that breaks these rules, gives no entry.
#pragma once

#include <qxshr190.h>

#define QXMTAPI extern "C" __attribute__((visibility("default")))

// The ids a node's collection operations take.
// {0E53B5C0-9107-11D1-8459-00805F8AF032}
inline constexpr IID IID_IQX_DNANestedTypes = {
    0x0E53B5C0, 0x9107, 0x11D1, {0x84, 0x59, 0x00, 0x80, 0x5F, 0x8A, 0xF0, 0x32}};
// {88314E40-910A-11D1-8459-00805F8AF032}
inline constexpr IID IID_IQX_DNAProperties = {
    0x88314E40, 0x910A, 0x11D1, {0x84, 0x59, 0x00, 0x80, 0x5F, 0x8A, 0xF0, 0x32}};
// {3636B520-910A-11D1-8459-00805F8AF032}
inline constexpr IID IID_IQX_DNAMethods = {0x3636B520, 0x910A, 0x11D1, {0x84, 0x59, 0x00, 0x80, 0x5F, 0x8A, 0xF0, 0x32}};

// One field of an enumeration. The text object is the node's: it lives while the node is held, and the caller
// does not release it.
struct QX_DNAFieldRecord {
  IStringObject* text;
  LONG value;
};

struct IQX_DNANode;

// The nodes of one list (the types of an assembly, the nested types, methods or properties of a type), in the
// file's order.
struct IQX_DNACollection : IUnknown {
  // 3: the next node (count 1), referenced for the caller; S_OK while nodes remain, S_FALSE (out null) at the
  // end. *fetched, when given, gets the number handed out.
  virtual HRESULT Next(ULONG count, IQX_DNANode** out, ULONG* fetched) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: back to the first node.
  virtual HRESULT Reset() = 0;
};

// A type (class, structure or enumeration), a method or a property. Every node also answers the browsers'
// property set ({C025C04B-9402-11D1-9847-0060B01AC697}): "Enum" and "Struct" give "1" (and 1 as a long) for an
// enumeration and a structure; any other name, or the other kind, fails with E_FAIL.
// Texts are string objects referenced for the caller; collections are referenced for the caller, and a node
// without members of the kind asked answers E_FAIL (out null). E_NOINTERFACE when the id is not the one the
// operation takes.
struct IQX_DNANode : IUnknown {
  // 3: the short name.
  virtual HRESULT GetName(IStringObject** out) = 0;
  // 4: the full name ("Sales.Order.Line", "Sales.Order.GetTotal").
  virtual HRESULT GetFullName(IStringObject** out) = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  // 8: a type's nested types (IID_IQX_DNANestedTypes).
  virtual HRESULT GetNestedTypes(REFIID id, IQX_DNACollection** out) = 0;
  // 9: the display text: a type's full name; "GetTotal(int currency) returns decimal" for a method; "int Count"
  // for a property.
  virtual HRESULT GetText(IStringObject** out) = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  // 14: a type's properties (IID_IQX_DNAProperties).
  virtual HRESULT GetProperties(REFIID id, IQX_DNACollection** out) = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  // 22: a type's methods (IID_IQX_DNAMethods).
  virtual HRESULT GetMethods(REFIID id, IQX_DNACollection** out) = 0;
  // 23: an enumeration's number of fields (0 for one without); E_FAIL for any other node.
  virtual HRESULT GetFieldCount(LONG* count) = 0;
  // 24: the first count fields of an enumeration into the caller's records; E_INVALIDARG when it has fewer.
  virtual HRESULT GetFields(LONG count, QX_DNAFieldRecord* records) = 0;
};

// The assembly read from its file.
struct IQX_DNAEntry : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  // 6: kind 1: the assembly's types, those of every namespace that no type encloses; E_INVALIDARG for another
  // kind.
  virtual HRESULT GetTypes(LONG kind, IQX_DNACollection** out) = 0;
};

// Reads the assembly's metadata file at path (a Windows path) into a new entry, referenced for the caller. The
// assemblies interface and the target text name the assembly to the caller; the file says what it holds.
// E_POINTER for a null out, E_INVALIDARG for a missing path, E_FAIL (out null) when the file cannot be read or
// is not a metadata file of the form above, E_OUTOFMEMORY.
QXMTAPI HRESULT QX_CreateDNTargetDNAEntry(IUnknown* assemblies, LPCWSTR target, LPCWSTR path, IQX_DNAEntry** out);
// Why the last QX_CreateDNTargetDNAEntry of the calling thread refused its file as malformed: the problem into
// buffer ("\"interface\" is not a declaration.") and its 1-based line into *line (0 for the file as a whole:
// "The file is empty."). S_OK; S_FALSE (empty text, line 0) when that read did not find the file malformed (it
// worked, or the file could not be read at all); E_POINTER for a null buffer or line;
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when the text does not fit.
QXMTAPI HRESULT QX_GetDNAEntryProblem(LONG* line, LPWSTR buffer, DWORD size);

// {AFD19FB3-9609-43FF-B7AB-FDD93BB6F99F}: the .NET assemblies interface, answered by targets that reference
// any assembly.
inline constexpr IID IID_IQX_DotNetAssemblies = {
    0xAFD19FB3, 0x9609, 0x43FF, {0xB7, 0xAB, 0xFD, 0xD9, 0x3B, 0xB6, 0xF9, 0x9F}};

// One assembly a target references: the data of a node of the list that operation 3 fills.
struct QX_DotNetAssemblyRecord {
  LPCWSTR target;  // the assembly's target text, the label the browsers show: its file name
  LPCWSTR path;    // its metadata file, a full path
};

struct IQX_DotNetAssemblies : IUnknown {
  // 3: appends one record per assembly, in the target's order; the records and their texts are blocks of the
  // list's pool. E_POINTER for a null list, E_OUTOFMEMORY.
  virtual HRESULT AddAssemblies(ShrList* list) = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  // 7: the target's table of registered types, referenced for the caller: a property set of type nodes by
  // short name (Set registers, Get finds). It lives as long as the target.
  virtual HRESULT GetTypeTable(IPropertySetObject** out) = 0;
  // 8: the IDE's ".NET Assemblies" dialog of the target, owned by the window: S_OK when the user accepted the
  // assemblies (the target file is written and read again), HRESULT_FROM_WIN32(ERROR_CANCELLED) when cancelled,
  // E_FAIL when the file cannot be written.
  virtual HRESULT EditAssemblies(HWND owner) = 0;
};
