// painter_texts.h - the string numbers, commands and events of the library painter.
#pragma once

#include <windows.h>

namespace qxlib {

enum PainterText : UINT {
  kPainterTextLibrary = 30079,
  kPainterTextOffline = 30646,
  kPainterTextOptions = 30242,
  kPainterTextTimeFormat = 30120,
  kPainterTextOpen = 30005,
  kPainterTextNotApplication = 30534,
  kPainterTextSelectTarget = 30535,
  kPainterTextProject = 30453,
  kPainterTextLibraryList = 30484,
  kPainterTextGridletProject = 30699,
};

// Events the painter and its views publish to each other through the painter's publisher.
inline constexpr LONG kPainterEventFocus = 1;
inline constexpr LONG kPainterEventActiveGone = 2;
inline constexpr LONG kPainterEventCurrentGone = 3;
inline constexpr LONG kPainterEventSetRoot = 4;
inline constexpr LONG kPainterEventRefresh = 5;
inline constexpr LONG kPainterEventCommand = 0x100;

// The command a painter passes on to its views as kPainterEventCommand.
struct PainterCommand {
  LONG id;
  HWND control;
  LONG code;
};

// Commands the painter window runs itself.
inline constexpr WORD kCommandNewTreeView = 20065;
inline constexpr WORD kCommandNewListView = 20066;
inline constexpr WORD kCommandOptions = 1322;
inline constexpr WORD kCommandBrowseCategories = 20068;
inline constexpr WORD kCommandRefresh = 20088;
inline constexpr WORD kCommandMostRecent = 1640;
inline constexpr WORD kCommandColumns = 20067;
inline constexpr WORD kCommandOpenWorkspace = 20100;

// The engine's Git and Subversion commands.
inline constexpr LONG kFirstEngineCommand = 1643;
inline constexpr LONG kLastEngineCommand = 1665;
inline bool IsEngineCommand(LONG id) { return id >= kFirstEngineCommand && id <= kLastEngineCommand; }

// The IDE's private messages to a painter window.
inline constexpr UINT kMessageRefreshRequest = 1033;
inline constexpr UINT kMessageToolbarList = 1054;
inline constexpr UINT kMessageUpdateTitle = 1073;
inline constexpr UINT kMessageRunRequest = 1079;
inline constexpr UINT kMessageContextRequest = 1095;
inline constexpr UINT kMessageBrowseObject = 1099;
inline constexpr UINT kMessageTreeCommand = 1100;
inline constexpr UINT kMessageFocusRequest = 1124;

// The view kinds the layout manager asks the factory for.
inline constexpr char16_t kTreeViewKind[] = u"_PL_TVBV_";
inline constexpr char16_t kListViewKind[] = u"_PL_LVBV_";

}  // namespace qxlib
