// provider_services.h - what the framework asks of the library and file providers: the parent node of an
// item, the library-painter action of a plug-in command, the library-list node, and the workspace,
// Gridlet-project and folder items the browsers open.
//
// The references are weak, so that the module links without the providers; every caller checks the
// address and fails cleanly when one is missing.
#pragma once

#include <qxshr190/services.h>
#include <windows.h>

// The "^Parents" node that holds the parent of the item the URL names; answers the asked interface.
extern "C" __attribute__((weak)) HRESULT PL_CreateParentExpansions(IQX_ServiceContainer* services, IStringObject* url,
                                                                   REFIID riid, void** out);

// An action with a label that posts the command id to the painter window when executed.
extern "C" __attribute__((weak)) HRESULT LP_CreateLibraryPainterActionFromLabel(IQX_ServiceContainer* services,
                                                                                IStringObject* itemUrl,
                                                                                IStringObject* label, LONG commandId,
                                                                                REFIID riid, void** out);

// The node whose children are the libraries of the current library list.
extern "C" __attribute__((weak)) HRESULT FP_CreateLibraryListExpansions(IQX_ServiceContainer* services,
                                                                        IStringObject* url, REFIID riid, void** out);

// The file provider's workspace and Gridlet-project items; without them the item given stays the root.
extern "C" __attribute__((weak)) HRESULT FP_CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url,
                                                                LONG reserved, REFIID riid, void** out);
extern "C" __attribute__((weak)) HRESULT FP_CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url,
                                                                REFIID riid, void** out);

// The file provider's folder item for a folder URL text.
extern "C" __attribute__((weak)) HRESULT FP_CreateFolderItem(IQX_ServiceContainer* services, LPCWSTR url,
                                                             REFIID riid, void** out);
