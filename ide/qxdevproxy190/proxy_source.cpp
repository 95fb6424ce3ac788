// proxy_source.cpp - writes a target's proxy user object as Orvalang source.
#include "proxy_source.h"

#include <windows.h>

namespace qxdevproxy {
namespace {

// Long enough for any label to stay readable, short enough for an object name the IDE takes.
constexpr size_t kMaxLabel = 28;

std::u16string Label(const std::u16string& targetFile) {
  std::u16string name = targetFile.substr(targetFile.find_last_of(u"\\/") + 1);
  if (size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.erase(dot);
  name = text::ToLower(name).substr(0, kMaxLabel);
  for (auto& c : name)
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) c = u'_';
  return name;
}

// An Orvalang string literal: "~" escapes the next character.
std::u16string Literal(const std::u16string& value) {
  std::u16string literal = u"\"";
  for (char16_t c : value) {
    if (c == u'~' || c == u'"') literal += u'~';
    literal += c;
  }
  return literal + u"\"";
}

std::u16string Number(size_t value) { return text::FromUtf8(std::to_string(value)); }

// A function name for a .NET full name: "of_" and the name in lower case, any character other than a letter,
// digit or "_" made "_"; "_2", "_3", ... after it when the name is taken (Orvalang names ignore case).
std::u16string FunctionName(const std::u16string& fullName, std::set<std::u16string>* used) {
  std::u16string base = u"of_" + text::ToLower(fullName);
  for (auto& c : base)
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) c = u'_';
  std::u16string name = base;
  for (size_t n = 2; used->count(name); ++n) name = base + u"_" + Number(n);
  used->insert(name);
  return name;
}

struct DeclaredFunction {
  std::u16string name;
  std::u16string value;  // what it returns
};

}  // namespace

std::u16string ProxyObjectName(const std::u16string& targetFile, std::set<std::u16string>* used) {
  const std::u16string label = Label(targetFile);
  std::u16string name = u"n_" + label + u"_dotnet";
  for (size_t n = 2; used->count(name); ++n) name = u"n_" + label + u"_dotnet_" + Number(n);
  used->insert(name);
  return name;
}

std::u16string ProxySource(const std::u16string& objectName, const qxhost::TargetDefinition& target,
                           const std::vector<std::vector<AssemblyType>>& assemblies) {
  const std::u16string& o = objectName;
  std::u16string label = target.path.substr(target.path.find_last_of(u"\\/") + 1);
  // The comment is written as the export writer writes comments: "~" doubled, line ends escaped.
  std::u16string comment;
  for (char16_t c : u".NET assemblies of the target " + label) {
    if (c == u'~') comment += u'~';
    comment += c;
  }
  std::u16string source = u"$QXExportHeader$" + o + u".sru\r\n$QXExportComments$" + comment + u"\r\n";
  source += u"forward\r\nglobal type " + o + u" from serviceobject\r\nend type\r\nend forward\r\n\r\n";
  source += u"global type " + o + u" from serviceobject\r\nend type\r\nglobal " + o + u" " + o + u"\r\n\r\n";
  // Each type answers its full name, each method its declaration, under names of their own.
  std::set<std::u16string> used = {u"of_assemblycount", u"of_assemblypath"};
  std::vector<DeclaredFunction> declared;
  for (const auto& types : assemblies) {
    for (const auto& type : types) {
      declared.push_back({FunctionName(type.fullName, &used), type.fullName});
      for (const auto& method : type.methods)
        declared.push_back({FunctionName(method.fullName, &used), method.text});
    }
  }
  source += u"forward prototypes\r\npublic function long of_assemblycount ()\r\n"
            u"public function string of_assemblypath (long al_index)\r\n";
  for (const auto& function : declared) source += u"public function string " + function.name + u" ()\r\n";
  source += u"end prototypes\r\n\r\n";
  source += u"public function long of_assemblycount ()\r\nreturn " + Number(target.assemblies.size()) +
            u"\r\nend function\r\n\r\n";
  source += u"public function string of_assemblypath (long al_index)\r\n";
  for (size_t i = 0; i < target.assemblies.size(); ++i)
    source += u"if al_index = " + Number(i + 1) + u" then return " + Literal(target.assemblies[i]) + u"\r\n";
  source += u"return \"\"\r\nend function\r\n";
  for (const auto& function : declared)
    source += u"\r\npublic function string " + function.name + u" ()\r\nreturn " + Literal(function.value) +
              u"\r\nend function\r\n";
  return source;
}

}  // namespace qxdevproxy
