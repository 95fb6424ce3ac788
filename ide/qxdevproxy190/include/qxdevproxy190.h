// qxdevproxy190.h - the developer proxy: from a description of the workspace's targets it generates, per
// target, the source of a user object that tells Orvalang code which .NET assemblies the target references,
// as an export file ready to be imported into the target's application library.
//
// The target description is a sequence of groups "<" ... ">|", one per target. A group begins with the path of
// the target's file (the text up to and including its first ".qxt", in any case); what follows it (the target's
// library list) is not read, since the target's file says more. A description that is empty, breaks that form,
// or names a target file that cannot be read, gives no files.
//
// Each generated file is "n_<label>_dotnet.sru" ("<label>": the target file's name without extension, lower
// case, any character other than a letter, digit or "_" made "_"; a second target of the same label gets "_2"
// after it, and so on), in UTF-8 with a byte-order mark, beginning with the export header line
// "$QXExportHeader$<file name>" and a comments line. Its user object descends from "serviceobject":
// of_assemblycount() returns the number of the target's assemblies, of_assemblypath(al_index) the metadata file
// of the one at that 1-based index ("" for another index). Then, read from each assembly's metadata file by the
// metadata library (qxmt190.h), in the assemblies' order: per type (a nested type after the type enclosing it)
// a string function returning the type's full name, followed by one per method of the type returning the
// method's text ("GetTotal(int currency) returns decimal"). Such a function is named "of_" and the full name in
// lower case, any character other than a letter, digit or "_" made "_", with "_2" and so on after a name
// already taken. A target whose metadata file is missing or malformed fails the generation. All files of one
// generation lie in a new folder of the temporary folder, which holds nothing else.
#pragma once

#include <qxshr190.h>

#define QXDEVPROXYAPI extern "C" __attribute__((visibility("default")))

// A plain object: its operations start at slot 0.
struct IQX_DevProxy {
  virtual LONG Reserved0() = 0;
  // 1: frees the object and the file list it answered last. Answers 0.
  virtual LONG Release() = 0;
  // 2: generates the sources of the targets the description names. *library gets the application library of
  // the description's first target, a block of the shared allocator the caller frees with ShrFree; *files the
  // generated files' paths separated by ";", which stays the object's until it is released or generates again.
  // S_OK; E_FAIL (both outs null, nothing left on disk) for a description it cannot read or files it cannot
  // write; E_INVALIDARG for a null description, E_POINTER for a null out, E_OUTOFMEMORY.
  virtual HRESULT Generate(LPCWSTR description, LPWSTR* library, LPCWSTR* files) = 0;
};

// Kind 1: a new developer proxy, released through its slot 1. Null for any other kind or when out of memory.
QXDEVPROXYAPI IQX_DevProxy* CreateDevProxyInterface(LONG kind);
