// dotnet_namespace_resources.cpp - icons and texts of the namespace items and the .NET assembly items.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterNamespaceAndAssemblyResources(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30174, u"Enumerated Datatype"},
                                          {30596, u"Enumerations"},
                                          {30598, u"Properties"},
                                          {30609, u"Browse Categories"},
                                          {30748, u".NET Types"},
                                          {30749, u".NET Type"},
                                          {30751, u".NET Structures"},
                                          {30752, u".NET Structure"},
                                          {30753, u".NET Enumerations"},
                                          {30754, u".NET Enumeration"},
                                      });
  // A namespace closed and open, the no-namespace item closed and open, and an assembly.
  for (WORD icon : {30719, 30720, 30721, 30722, 30750}) platform::RegisterIcon(instance, icon, {16, 16});
}

const ResourceTable kNamespaceAndAssemblyResources(RegisterNamespaceAndAssemblyResources);

}  // namespace
}  // namespace qxlib
