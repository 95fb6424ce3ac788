// import_library.cpp - the destination library of an import, asked in "Select Destination Library".
#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/properties/property_pages.h"

QX_ENTRY_EXPORT LPWSTR PL_UtilGetImportLib(IdeContext* context) {
  if (!context) return nullptr;
  // The box keeps its choice in a painter record; the import reads it from the context's word.
  PainterRecord painter{};
  painter.context = context;
  painter.pool = context->pool;
  HWND owner = GetActiveWindow();
  painter.owner = owner;
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&painter), owner, qxlib::kLibraryBox, PL_DlgGetLibBoxProc);
  if (painter.destinationLibrary) {
    ShrHeapFree(context->pool, context->chosenLibrary);
    context->chosenLibrary = painter.destinationLibrary;
    painter.destinationLibrary = nullptr;
  }
  LPWSTR chosen = context->chosenLibrary;
  context->chosenLibrary = nullptr;
  return chosen;
}
