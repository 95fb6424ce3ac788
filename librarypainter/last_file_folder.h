// last_file_folder.h - the IDE's last-used file folder around a file chooser of the painter's commands.
#pragma once

#include <qxsys190/context.h>

#include <string>

namespace qxlib {

// While it lives, the IDE's last-used file folder (a value of the application object of the record) is the
// process's current directory, when it can be read. When it ends, the folder the chooser left as current is
// written back as the last-used one (also after a cancelled chooser) and the earlier current directory
// comes back.
class LastFileFolderScope {
 public:
  explicit LastFileFolderScope(IdeContext* environment);
  ~LastFileFolderScope();
  LastFileFolderScope(const LastFileFolderScope&) = delete;
  LastFileFolderScope& operator=(const LastFileFolderScope&) = delete;

  // The folder read from the IDE; empty when it could not be read.
  const std::u16string& Folder() const { return m_folder; }

 private:
  IUnknown* m_application;
  std::u16string m_remembered;
  std::u16string m_folder;
};

}  // namespace qxlib
