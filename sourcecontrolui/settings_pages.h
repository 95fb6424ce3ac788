// settings_pages.h - the two pages of the source-control settings dialog: the diff viewer (template 120) with
// its table of known diff tools, and the log viewer (template 123). Each page keeps its own state and writes
// the profile's "SourceControl" keys only when saved.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "sourcecontrolui/dialog_helpers.h"

namespace SourceControlNS {

// A diff tool the dialog offers: its label, its program's file name and its argument template.
struct DiffTool {
  std::u16string label;
  std::u16string executable;
  std::u16string arguments;
};

// The tools for system 1 (Subversion) or 2 (Git); empty for any other system. The last row is "Other".
std::vector<DiffTool> DiffToolTable(LONG system);

// Empty, or an existing file or folder whose path ends in ".exe" (as written).
bool IsValidProgramPath(const std::u16string& path);

class CSettingsPage {
 public:
  CSettingsPage(const CSettingsPage&) = delete;
  CSettingsPage& operator=(const CSettingsPage&) = delete;
  virtual ~CSettingsPage();

  // Makes the page a hidden child of the dialog; false when the template does not load.
  bool Create(HWND dialog);
  HWND Window() const { return m_page; }
  // The program path field's text.
  std::u16string ProgramPath() const;
  // Fills the page from the profile, once it is placed.
  virtual void SetUp() = 0;
  // Writes the page's keys; false, writing nothing, when its program path is not valid.
  virtual bool Save() = 0;

 protected:
  CSettingsPage(HINSTANCE instance, LONG system, UINT templateId, int pathId, LPCWSTR chooserTitle);

  virtual INT_PTR OnCommand(int code, int id) = 0;
  virtual void OnDestroy();
  // The brush for an edit of the page; null leaves the colours alone.
  virtual HBRUSH OnEditColour(HWND, HDC) { return nullptr; }
  void SetTitleFont(int titleId);
  void ChooseProgram();
  std::u16string Text(int id) const;
  std::u16string ModuleText(UINT id) const;

  HINSTANCE m_instance;
  LONG m_system;
  HWND m_page = nullptr;

 private:
  static INT_PTR CALLBACK Procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_templateId;
  int m_pathId;
  LPCWSTR m_chooserTitle;
  HFONT m_titleFont = nullptr;
};

class CDiffViewerPage final : public CSettingsPage {
 public:
  CDiffViewerPage(HINSTANCE instance, LONG system);
  void SetUp() override;
  bool Save() override;
  // The row that the list shows and the fields follow.
  void ApplyTool(int index);

 private:
  INT_PTR OnCommand(int code, int id) override;
  void OnDestroy() override;
  HBRUSH OnEditColour(HWND edit, HDC dc) override;
  int FindStoredTool() const;

  std::vector<DiffTool> m_tools;
  CHintTextEdit m_argumentsHint;
  CHintTextEdit m_executableHint;
  int m_storedIndex = 0;
};

class CShowLogPage final : public CSettingsPage {
 public:
  CShowLogPage(HINSTANCE instance, LONG system);
  void SetUp() override;
  bool Save() override;

 private:
  void LoadProgram();
  INT_PTR OnCommand(int code, int id) override;
};

}  // namespace SourceControlNS
