// commit_file_tree_resources.cpp - the commit dialogs' file-tree images and status suffixes, their message
// icons, their small window icon and their busy animation.
#include <functional>
#include <vector>

#include "resources/register.h"
#include "win/built_resources.h"
#include "sourcecontrolui/gif_writer.h"

namespace qxlib {
namespace {

void RegisterCommitFileTreeResources(HINSTANCE instance) {
  platform::RegisterIcon(instance, 1031, {16, 16});  // closed folder
  platform::RegisterIcon(instance, 1033, {16, 16});  // open folder
  platform::RegisterIcon(instance, 1035, {16, 16});  // file
  platform::RegisterIcon(instance, 1037, {15, 15});  // no check box
  platform::RegisterIcon(instance, 1039, {15, 15});  // unchecked
  platform::RegisterIcon(instance, 1041, {15, 15});  // partly checked
  platform::RegisterIcon(instance, 1043, {15, 15});  // checked
  platform::RegisterIcon(instance, 1044, {32, 32});  // error
  platform::RegisterIcon(instance, 1045, {32, 32});  // success
  platform::RegisterIcon(instance, 1046, {32, 32});  // warning
  platform::RegisterIcon(instance, 1072, {16, 16});  // the dialogs' small icon
  // The busy animation, drawn only when a commit dialog first asks for it.
  platform::RegisterData(instance, u"GIF", 1047, std::function<std::vector<BYTE>()>([] { return WriteGif(BusyAnimation()); }));
  platform::RegisterStrings(instance, {
                                          {133, u"(deleted)"},
                                          {134, u"(added)"},
                                          {135, u"(modified)"},
                                          {137, u"(conflicted)"},
                                          {902, u"(locked)"},
                                      });
}

const ResourceTable kCommitFileTreeResources(RegisterCommitFileTreeResources);

}  // namespace
}  // namespace qxlib
