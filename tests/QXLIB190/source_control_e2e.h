// source_control_e2e.h - a person's source-control command in the painter's tree: the right-click, the entry
// picked in the real popup, the engine's dialog answered, and the task's lines read from the output window.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menus_fixture.h"
#include "source_control_painter_fixture.h"

namespace sctest {

using Lines = std::vector<std::u16string>;

class PainterCommandTest : public SourceControlPainterTest {
 protected:
  using Answer = std::function<void(HWND dialog)>;

  // The tree item at a path of labels below the workspace's root ("" for the root), opened down to it.
  HTREEITEM TreeItem(const std::u16string& below) const;
  // The item's context menu as it showed, dismissed.
  menustest::MenuLines MenuOf(const std::u16string& below) const;
  // Right-clicks the item, picks the command, answers the dialog with that caption and waits for the task's
  // line `completed`. The lines the task wrote.
  Lines Run(const std::u16string& below, UINT command, const std::u16string& caption, const Answer& answer,
            const std::u16string& completed) const;

  // Whether the menu shows the engine's command enabled, by its number; its label, empty when not.
  static bool Shows(const menustest::MenuLines& menu, UINT command);
  static std::u16string LabelOf(const menustest::MenuLines& menu, UINT command);
  // Waits in the dialog until the task's list fills its tree; false when it never came.
  static bool WaitForList(HWND dialog);
  // The dialog's file tree as rows ("  <path> (<status>) [<check>]").
  static Lines FileRows(HWND dialog);
  // Clicks the check box of the row whose text ends so.
  static bool ClickRow(HWND dialog, const std::u16string& ending);
  static std::u16string TextOf(HWND window);

  // The source file of the sample's object in the clone or working copy, by name ("w_main.srw").
  std::u16string SourcePath(const std::u16string& name) const;
  std::string ReadSource(const std::string& name) const;
  Lines OutputLines() const;
  void KeepOutputTab() const;
  // The record the recording viewer leaves in the home's "viewers" folder; empty when none came.
  std::string TakeViewerRecord() const;
};

// A second clone or working copy beside the workspace, where another person changes the sources and sends
// them to the repository the workspace came from.
class OtherCopy {
 public:
  OtherCopy(std::filesystem::path root, std::filesystem::path home, bool svn);
  void Write(const std::string& relative, const std::string& text) const;
  void Append(const std::string& relative, const std::string& text) const;
  void Remove(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  // Commits everything and sends it: a push under Git, the commit itself under Subversion.
  void Send(const std::string& message) const;

 private:
  std::string Run(const std::string& command) const;

  std::filesystem::path m_root;
  std::filesystem::path m_home;
  bool m_svn;
};

// The export text of a library's source entry, as the library holds it; "<none>" when the entry is missing.
std::u16string LibraryEntryText(const std::u16string& library, const std::u16string& entry);

// The log's line for an object brought into its library.
std::u16string ImportedLine(const std::u16string& library, const std::u16string& name);

// How many of the lines are exactly the text.
size_t Count(const Lines& lines, const std::u16string& text);

// A message box as it showed.
struct Box {
  std::u16string caption;
  std::u16string text;
};
// Presses the dialog's button and answers the message box it raises with OK.
Box PressForBox(HWND dialog, int button);

}  // namespace sctest
