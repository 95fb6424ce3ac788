// generated_texts.cpp - the texts of the menu, frame window and application that the wizard puts into an
// executable, built line by line from the module's string resources. Texts grow as they are built.
#include <qxshr190.h>

#include <algorithm>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/module_instance.h"

namespace qxlib::exe {
namespace {

// Each Start and End pair is an inclusive range of string ids, so 4220 to 4229 stands for ten
// strings. The ids from 30031 upward are format strings with places for names.
constexpr UINT kMenuStart = 4200, kMenuStartEnd = 4202;
constexpr UINT kMenuItemType = 30031;
constexpr UINT kEndForward = 4210;
constexpr UINT kMenuGlobal = 4220, kMenuGlobalEnd = 4229;
constexpr UINT kMenuObjects = 4230;
constexpr UINT kMenuObjectLine = 30040;
constexpr UINT kHideOpenForm = 30047;
constexpr UINT kMenuCreateItem = 30041;
constexpr UINT kMenuDestroyItem = 30042;
constexpr UINT kClickedStart = 4260, kClickedEnd = 4265;
constexpr UINT kOpenForm = 30043, kOpenReport = 30044, kOpenPipeline = 30070;
constexpr UINT kItemCreate = 30045, kItemToolbar = 30046;
constexpr UINT kFormName = 30038, kReportName = 30039, kPipelineName = 30069;

// Both ends are included: 4200 to 4202 adds three strings. Nothing is put between them, so any
// line break has to be part of the resource text.
void AppendRange(std::u16string& text, UINT first, UINT last) {
  for (UINT id = first; id <= last; ++id) text += LoadModuleString(id);
}

// The format comes from a resource, so the compiler cannot check it against the arguments. Whoever
// edits a format string or a call must keep the number, order and types of the arguments in step.
template <typename... Args>
void AppendFormat(std::u16string& text, UINT id, Args... args) {
  std::u16string format = LoadModuleString(id);
  text += text::Format(format.c_str(), args...);
}

// Removes spaces at both ends but leaves tabs and inner spaces. For two spaces, "ab" and one
// space, first is 2 and the last non-space is 3, so 3 - 2 + 1 = 2 characters are kept. Empty or
// blank input gives an empty string.
std::u16string Trim(std::u16string_view value) {
  size_t first = value.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  return std::u16string(value.substr(first, value.find_last_not_of(u' ') - first + 1));
}

// Pairs an item with the menu name made up for it. The item is a pointer into the caller's vector,
// which must stay alive and must not be resized while entries are in use.
struct MenuEntry {
  const GeneratedItem* item;
  std::u16string menuName;
};

// Forms, pipelines and everything else (reports) are numbered apart, each from 1.
std::vector<MenuEntry> MenuEntries(const std::vector<GeneratedItem>& items) {
  std::vector<MenuEntry> entries;
  // A form, a report and a second form get the numbers 1, 1 and 2.
  int forms = 0, reports = 0, pipelines = 0;
  for (const auto& item : items) {
    std::u16string format;
    int number = 0;
    if (item.kind == kExeItemForm) {
      format = LoadModuleString(kFormName);
      number = ++forms;
    } else if (item.kind == kExeItemPipeline) {
      format = LoadModuleString(kPipelineName);
      number = ++pipelines;
    } else {
      format = LoadModuleString(kReportName);
      number = ++reports;
    }
    entries.push_back({&item, text::Format(format.c_str(), number)});
  }
  return entries;
}

// Appends the block of one item in a fixed order: type line, clicked strings, the open line for
// its kind, then the create and toolbar lines. The order of the calls is the order in the
// generated text.
void AppendItemScript(std::u16string& text, const MenuEntry& entry) {
  const GeneratedItem& item = *entry.item;
  LPCWSTR menu = entry.menuName.c_str();
  LPCWSTR object = item.objectName.c_str();
  AppendFormat(text, kMenuItemType, menu);
  AppendRange(text, kClickedStart, kClickedEnd);
  // Whatever is neither form nor pipeline is opened as a report, the same fallback as in
  // MenuEntries and in the choice of the letter below.
  UINT open = item.kind == kExeItemForm ? kOpenForm : item.kind == kExeItemPipeline ? kOpenPipeline : kOpenReport;
  AppendFormat(text, open, object);
  text += LoadModuleString(4270);
  std::u16string trimmed = Trim(item.toolbarText);
  // Texts the user typed go into string literals: a quote must not end them.
  std::u16string label = trimmed.empty() ? item.objectName : EscapeOrvalangText(trimmed);
  // The microhelp wins over the library comment. A comment with a line break is not used, as it
  // would break the generated string literal, and help then stays empty.
  std::u16string help;
  if (!item.microhelp.empty())
    help = EscapeOrvalangText(item.microhelp);
  else if (item.comment.find_first_of(u"\r\n") == std::u16string::npos)
    help = EscapeOrvalangText(item.comment);
  const char16_t* letter = item.kind == kExeItemForm ? u"f" : item.kind == kExeItemPipeline ? u"p" : u"r";
  AppendFormat(text, kItemCreate, menu, label.c_str(), help.c_str(), letter, object);
  std::u16string buttonText = item.toolbarText.empty() ? item.objectName : EscapeOrvalangText(item.toolbarText);
  // The escaped temporaries live until the whole call has returned, so passing their c_str() is
  // valid here.
  AppendFormat(text, kItemToolbar, EscapeOrvalangText(item.picture).c_str(), buttonText.c_str());
}

}  // namespace

// Puts a tilde before each double quote, single quote and tilde; a"b becomes a~"b. The tilde
// itself must be doubled or it would be read as the start of an escape. Escape a text just once: a
// second pass would escape the added tildes too.
std::u16string EscapeOrvalangText(std::u16string_view value) {
  std::u16string escaped;
  escaped.reserve(value.size());
  for (char16_t c : value) {
    if (c == u'"' || c == u'\'' || c == u'~') escaped += u'~';
    escaped += c;
  }
  return escaped;
}

// The names are made once, and each section below loops over the same entries, so an item has the
// same menu name wherever it appears. With no items the loops add nothing and the fixed strings
// remain.
std::u16string MenuText(const std::vector<GeneratedItem>& items, bool hideOpenForm) {
  std::vector<MenuEntry> entries = MenuEntries(items);
  std::u16string text;
  AppendRange(text, kMenuStart, kMenuStartEnd);
  for (const auto& entry : entries) AppendFormat(text, kMenuItemType, entry.menuName.c_str());
  text += LoadModuleString(kEndForward);
  AppendRange(text, kMenuGlobal, kMenuGlobalEnd);
  text += LoadModuleString(kMenuObjects);
  for (const auto& entry : entries) AppendFormat(text, kMenuObjectLine, entry.menuName.c_str(), entry.menuName.c_str());
  text += LoadModuleString(4235);
  AppendRange(text, 4240, 4241);
  if (hideOpenForm) text += LoadModuleString(kHideOpenForm);
  for (const auto& entry : entries) {
    LPCWSTR menu = entry.menuName.c_str();
    // The format takes the menu name in three places.
    AppendFormat(text, kMenuCreateItem, menu, menu, menu);
  }
  text += LoadModuleString(4245);
  text += LoadModuleString(4250);
  for (const auto& entry : entries) AppendFormat(text, kMenuDestroyItem, entry.menuName.c_str());
  text += LoadModuleString(4255);
  for (const auto& entry : entries) AppendItemScript(text, entry);
  return text;
}

// Looks through the kinds first, then writes a hide flag for each kind that has no item. A list
// with just forms hides reports and pipelines; an empty list hides all three.
std::u16string WindowText(const std::vector<GeneratedItem>& items, std::u16string_view title) {
  bool forms = false, reports = false, pipelines = false;
  for (const auto& item : items) {
    if (item.kind == kExeItemForm)
      forms = true;
    else if (item.kind == kExeItemPipeline)
      pipelines = true;
    else
      reports = true;
  }
  std::u16string text;
  AppendRange(text, 4400, 4404);
  AppendFormat(text, 30050, EscapeOrvalangText(title).c_str());
  AppendRange(text, 4430, 4436);
  if (!forms) text += u"ib_hideforms=true\r\n";
  if (!reports) text += u"ib_hidereports=true\r\n";
  if (!pipelines) text += u"ib_hidepipelines=true\r\n";
  AppendRange(text, 4460, 4464);
  return text;
}

// Shared by the full and the update text. A null pointer leaves out its group of declarations, so
// two null pointers give an empty string.
std::u16string ApplicationGlobals(const IdeApplicationSettings* settings, const IdePdfSettings* pdf) {
  std::u16string text;
  if (settings) {
    text += text::Format(u"long %s = %d%s", u"richtextedittype", static_cast<int>(settings->richTextEditType), u"\r\n");
    text += text::Format(u"long %s = %d%s", u"richtexteditversion", static_cast<int>(settings->richTextEditVersion),
                         u"\r\n");
  }
  if (pdf) {
    text += text::Format(u"boolean %s = %s%s", u"nativepdfvalid", pdf->valid ? u"true" : u"false", u"\r\n");
    text += text::Format(u"boolean %s = %s%s", u"nativepdfincludecustomfont",
                         pdf->includeCustomFont ? u"true" : u"false", u"\r\n");
    std::u16string name(pdf->applicationName, text::Length(pdf->applicationName));
    // The name is declared only when it is not empty and a context exists.
    if (!name.empty() && SysGetContext())
      text += u"string nativepdfappname = \"" + EscapeOrvalangText(name) + u"\"\r\n";
  }
  return text;
}

std::u16string ApplicationText(std::u16string_view exeName, std::u16string_view iniName,
                               const IdeApplicationSettings* settings, const IdePdfSettings* pdf) {
  std::u16string text;
  AppendRange(text, 4500, 4511);
  text += ApplicationGlobals(settings, pdf);
  AppendRange(text, 4512, 4516);
  AppendFormat(text, 30048, EscapeOrvalangText(exeName).c_str());
  AppendFormat(text, 30049, EscapeOrvalangText(iniName).c_str());
  // The two ranges join without a gap. The second one, 4622 to 4635, is also the tail of
  // UpdateApplicationText.
  AppendRange(text, 4600, 4621);
  AppendRange(text, 4622, 4635);
  return text;
}

// Shares the opening strings, the globals and the tail with ApplicationText, but leaves out 4514
// to 4516, both name lines and 4600 to 4621. A change to a shared string shows up in both texts.
std::u16string UpdateApplicationText(const IdeApplicationSettings* settings, const IdePdfSettings* pdf) {
  std::u16string text;
  AppendRange(text, 4500, 4511);
  text += ApplicationGlobals(settings, pdf);
  AppendRange(text, 4512, 4513);
  AppendRange(text, 4622, 4635);
  return text;
}

// Works in place: value is both input and output, and capacity counts characters including the
// terminator.
QX_EXE_API void PL_EscapeOrvalangText(LPWSTR value, int capacity) {
  if (!value || capacity <= 0) return;
  std::u16string escaped = EscapeOrvalangText(text::View(value));
  // Escaping can make the text longer than the buffer, so it is cut to leave room for the
  // terminator. With capacity 5, a"b" grows to six characters and the first four, a~"b, are kept.
  size_t count = std::min<size_t>(escaped.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(escaped.data(), count, value);
  value[count] = 0;
}

}  // namespace qxlib::exe
