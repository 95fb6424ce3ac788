// settings_sheet_runs.cpp - the settings sheets the workspace, its targets and the project run: what each
// shows, and what an accepted change does to the object and its file.
#include "settings_sheets.h"
#include "workspace_service.h"

#include <win/text.h>

namespace qxhost {

// The workspace's setting is its current target, kept in the workspace file.
LONG WorkspaceObject::RunSettingsSheet(HWND owner) {
  SettingsSheet sheet{u"Workspace Properties", {}, {}, {}, u"Current target:", {}, true, -1};
  std::vector<std::u16string> paths;
  {
    std::lock_guard guard(m_lock);
    sheet.file = m_definition.path;
    for (const auto& target : m_targets) {
      if (text::EqualNoCase(target->Definition().path, m_definition.currentTarget))
        sheet.chosen = static_cast<int>(paths.size());
      paths.push_back(target->Definition().path);
      sheet.items.push_back(target->Label());
    }
    // Without a current target named in the file the first one is current.
    if (sheet.chosen < 0 && !paths.empty()) sheet.chosen = 0;
  }
  if (!qxhost::RunSettingsSheet(owner, sheet) || sheet.chosen < 0 || static_cast<size_t>(sheet.chosen) >= paths.size())
    return 0;
  {
    std::lock_guard guard(m_lock);
    WorkspaceDefinition changed = m_definition;
    changed.currentTarget = paths[static_cast<size_t>(sheet.chosen)];
    if (!WriteWorkspaceFile(changed)) return 0;
    m_definition = std::move(changed);
  }
  if (m_currentTargetChanged) m_currentTargetChanged();
  return 1;
}

// A target's setting is its library list; a target bound to a folder has none, and keeps its .NET assemblies
// there instead.
LONG TargetObject::RunSettingsSheet(HWND owner) {
  TargetDefinition definition;
  {
    std::lock_guard guard(m_lock);
    definition = m_definition;
  }
  const bool folder = !definition.folder.empty();
  auto list = folder ? &TargetDefinition::assemblies : &TargetDefinition::libraries;
  SettingsSheet sheet{u"Target Properties",
                      definition.path,
                      folder ? u"Folder:" : u"Application:",
                      folder ? definition.folder : definition.applicationName,
                      folder ? u"Assemblies:" : u"Library list:",
                      definition.*list};
  if (!qxhost::RunSettingsSheet(owner, sheet)) return 0;
  definition.*list = sheet.items;
  return WriteTargetFile(definition) && Reread().empty() ? 1 : 0;
}

// The project's setting is its library list, kept in the project file.
LONG ProjectObject::RunSettingsSheet(HWND owner) {
  SettingsSheet sheet{u"Project Properties", m_definition.path, {}, {}, u"Libraries:", m_definition.libraries};
  if (!qxhost::RunSettingsSheet(owner, sheet)) return 0;
  ProjectDefinition changed = m_definition;
  changed.libraries = sheet.items;
  if (!WriteProjectFile(changed)) return 0;
  m_definition = std::move(changed);
  return 1;
}

}  // namespace qxhost
