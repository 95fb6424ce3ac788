// library_provider.h - the provider of "qxl" URLs, the "^Parents" node that holds the parent of an item,
// and the classifier of file-system paths that the providers share.
#pragma once

#include "framework/items/expansion_item.h"
#include "framework/providers/provider.h"
#include "providers/actions.h"

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the service under which the library provider registers itself.
inline constexpr GUID kLibraryProviderService = {
    0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

class CLP_LibraryProvider : public CUB_Provider {
 public:
  explicit CLP_LibraryProvider(IQX_ServiceContainer* services) : CUB_Provider(services) {}
  // The entry item of the URL's kind, or the class-browser item of an entry's "browse" or "text".
  HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) override;
};

// What a "^Parents" node of a given URL is made of, made once where many nodes share one URL.
struct PreparedParents {
  StringObjectPtr url;  // with the node's type
  StringObjectPtr type;
  StringObjectPtr label;
};

class CUB_ParentExpansions : public CUB_ExpansionItem {
 public:
  CUB_ParentExpansions(IQX_ServiceContainer* services, IStringObject* url);
  CUB_ParentExpansions(IQX_ServiceContainer* services, const PreparedParents& prepared);
  // What the first constructor makes of the URL; an empty URL when it cannot be rewritten.
  static PreparedParents Prepare(IStringObject* url);
  // The one child: the item of this node's URL, made by the provider manager.
  HRESULT GetChildren(IEnumObjects** out) override;
};

// Path kinds.
enum PathKind : LONG {
  kPathLibrary = 0,
  kPathFolder = 1,
  kPathDrive = 2,
  kPathWorkspace = 4,
  kPathTarget = 5,
  kPathOtherFile = 6,
};

class CUB_PathObject {
 public:
  CUB_PathObject() = default;
  virtual ~CUB_PathObject() = default;
  LONG Classify(const StringObjectPtr& path) const;
};

QX_PROVIDER_API HRESULT PL_CreateLibraryProvider(IQX_ServiceContainer* services, REFIID riid, void** out);
QX_PROVIDER_API HRESULT PL_CreateParentExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                  void** out);
