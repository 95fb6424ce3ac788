// exports.cpp - the development library's entry points for libraries: the current library, the lists of the
// context's target and its session, the remembered selection and the style library.
#include <qxdev190.h>

#include "context_target.h"
#include "current_library.h"
#include "guarded.h"
#include "library_list.h"
#include "library_selection.h"
#include "style_path.h"

namespace {

using qxdev::Guarded;

// Empty both when there is no target and when its file cannot be read. The file is read again on
// each call, so nothing cached here can go stale.
std::u16string ApplicationLibraryOf(IdeContext* context) {
  qxhost::TargetDefinition target;
  return qxdev::ReadContextTarget(context, &target) ? target.applicationLibrary : std::u16string();
}

// The common body of the three entry points that make a library current. Null and empty paths are
// refused before the per-context map is touched; a context without a pool is refused by
// SetCurrentLibrary and reported with the same error.
LONG MakeCurrent(IdeContext* context, LPCWSTR library) {
  if (!context || !library || !library[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Guarded<LONG>(0, [&] {
    if (qxdev::SetCurrentLibrary(context, library)) return LONG{1};
    SetLastError(ERROR_INVALID_PARAMETER);
    return LONG{0};
  });
}

// The new list, checked before anything changes.
bool ReadNewList(IdeContext* context, LPCWSTR libraryList, std::vector<std::u16string>* libraries) {
  if (!context || !libraryList) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *libraries = qxdev::SplitLibraryList(libraryList);
  // The machine's library is not the caller's to set, as PutSessionLibraries adds the session's
  // own entry back. A text naming nothing else therefore counts as empty and is refused below,
  // rather than leaving the session without application libraries.
  std::erase_if(*libraries, [](const std::u16string& library) { return qxdev::IsMachineLibrary(library); });
  if (libraries->empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Takes the session of the context or, failing that, of its target. The list must already have
// passed ReadNewList, because emptiness is not tested again here.
LONG PutListInSession(IdeContext* context, const std::vector<std::u16string>& libraries) {
  void* session = qxdev::SessionOf(context);
  if (!session) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return qxdev::PutSessionLibraries(session, libraries) ? 1 : 0;
}

// Writes the list into the target file and lets the workspace read the target again, so that the
// target's object and its session follow the file.
LONG SaveListInTarget(IdeContext* context, LPCWSTR applicationLibrary, const std::vector<std::u16string>& libraries) {
  qxhost::TargetDefinition target;
  qxdev::ContextTarget found;
  if (!qxdev::FindContextTarget(context, &found)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The whole definition is read first and then changed in place, so the settings not touched
  // below are written back as they were. An unreadable file stops here, before anything is
  // written.
  if (!qxhost::ReadTargetFile(found.path, target).empty()) {
    SetLastError(ERROR_BAD_FORMAT);
    return 0;
  }
  target.libraries = libraries;
  // A null or empty name keeps the application library the file already has.
  if (applicationLibrary && applicationLibrary[0]) target.applicationLibrary = applicationLibrary;
  if (!qxhost::WriteTargetFile(target)) return 0;
  // Must follow the write, since the workspace takes the target's new state from the file.
  return SUCCEEDED(found.workspace->RereadTarget(found.target.Get())) ? 1 : 0;
}

}  // namespace

DEVAPI LONG DevGetObjectLibrary(IdeContext* context, LPWSTR buffer) {
  if (!buffer) return 0;
  // Emptied before any other check, so each later failure, running out of memory included, leaves
  // the caller a valid empty text.
  buffer[0] = u'\0';
  if (!context) return 0;
  return Guarded<LONG>(0, [&] {
    auto current = qxdev::CurrentLibrary(context);
    // The target file is read only when no library was made current for this context.
    return qxdev::CopyToBuffer(buffer, DEV_PATH_CHARS, current ? *current : ApplicationLibraryOf(context));
  });
}

DEVAPI LONG DevSetObjectLibrary(IdeContext* context, LPCWSTR library) { return MakeCurrent(context, library); }

DEVAPI LONG DevSetWorkingLibrary(IdeContext* context, LONG, LPCWSTR library, LONG, LONG, LONG) {
  return MakeCurrent(context, library);
}

DEVAPI LONG DevGetObjectName(IdeContext* context, LPCWSTR library) { return MakeCurrent(context, library); }

DEVAPI LONG DevGetApplicationLibrary(IdeContext* context, LPWSTR buffer) {
  if (!buffer) return 0;
  buffer[0] = u'\0';
  if (!context) return 0;
  return Guarded<LONG>(0, [&] { return qxdev::CopyToBuffer(buffer, DEV_PATH_CHARS, ApplicationLibraryOf(context)); });
}

DEVAPI LONG DevGetApplicationLibraryList(IdeContext* context, LPWSTR buffer) {
  if (!buffer) return 0;
  buffer[0] = u'\0';
  if (!context) return 0;
  return Guarded<LONG>(0, [&] {
    qxhost::TargetDefinition target;
    if (!qxdev::ReadContextTarget(context, &target)) return LONG{0};
    std::u16string list = qxdev::JoinLibraryList(target.libraries);
    // The list is shortened to whole paths before the copy, so that the copy does not have to cut
    // one in the middle.
    return qxdev::CopyToBuffer(buffer, DEV_LIST_CHARS, qxdev::CutLibraryList(list, DEV_LIST_CHARS));
  });
}

DEVAPI LONG DevGetFullLibraryList(IdeContext* context, LPWSTR buffer) {
  if (!buffer) return 0;
  buffer[0] = u'\0';
  // SessionOf accepts a null context, so one test covers both a missing context and a missing
  // session.
  void* session = qxdev::SessionOf(context);
  if (!session) return 0;
  return Guarded<LONG>(0, [&] {
    std::u16string list = qxdev::JoinLibraryList(qxdev::SessionLibraries(session));
    return qxdev::CopyToBuffer(buffer, DEV_LIST_CHARS, qxdev::CutLibraryList(list, DEV_LIST_CHARS));
  });
}

DEVAPI LPWSTR DevGetTargetLibraryList(IdeContext* context, const void*, void*) {
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The return type is spelled out because the body returns both nullptr and a pointer, from which
  // a lambda cannot deduce one type.
  return Guarded<LPWSTR>(nullptr, [&]() -> LPWSTR {
    qxhost::TargetDefinition target;
    std::vector<std::u16string> libraries;
    // The sources are tried in order: target file, project file, session. A target whose file
    // cannot be read also falls through to the next one. When all fail the list stays empty and
    // the caller still gets a block, holding just the terminator.
    if (qxdev::ReadContextTarget(context, &target)) {
      libraries = target.libraries;
    } else if (qxdev::ReadContextProject(context, &libraries)) {
      // Without a target the open project lists the libraries.
    } else if (void* session = qxdev::SessionOf(context)) {
      libraries = qxdev::SessionLibraries(session);
    }
    std::u16string list = qxdev::JoinLibraryList(libraries);
    // The size is in bytes with room for the terminator: a list of 10 characters takes 22 bytes.
    // The block comes from the context's pool, so it must not be used after that pool is
    // destroyed.
    auto* text = static_cast<LPWSTR>(ShrHeapAlloc(context->pool, (list.size() + 1) * sizeof(char16_t), 0));
    if (!text) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    qxdev::CopyToBuffer(text, list.size() + 1, list);
    return text;
  });
}

DEVAPI LPWSTR DevTargetLibraryList(IdeContext* context, const void* listField, void* target) {
  return DevGetTargetLibraryList(context, listField, target);
}

DEVAPI LONG DevSetLibraryList(IdeContext* context, LPCWSTR applicationLibrary, const void* application,
                              LPCWSTR libraryList) {
  (void)applicationLibrary;
  (void)application;
  // Changes the session only; the target file keeps its list. ReadNewList also catches a null
  // context, before the session is looked up.
  return Guarded<LONG>(0, [&] {
    std::vector<std::u16string> libraries;
    if (!ReadNewList(context, libraryList, &libraries)) return LONG{0};
    return PutListInSession(context, libraries);
  });
}

DEVAPI LONG DevCreateLibrary(IdeContext* context, LPCWSTR applicationLibrary, const void* application,
                             LPCWSTR libraryList) {
  return DevSetLibraryList(context, applicationLibrary, application, libraryList);
}

DEVAPI LONG DevApplyLibraryList(IdeContext* context, LPCWSTR applicationLibrary, const void* application,
                                LPCWSTR libraryList, LONG save) {
  (void)application;
  return Guarded<LONG>(0, [&] {
    std::vector<std::u16string> libraries;
    if (!ReadNewList(context, libraryList, &libraries)) return LONG{0};
    // The file first: when it cannot be written the session keeps the list the file still names.
    if (save && !SaveListInTarget(context, applicationLibrary, libraries)) return LONG{0};
    // Reached with save 0 directly, or with save set once the file is written and the target
    // reread.
    return PutListInSession(context, libraries);
  });
}

DEVAPI LONG DevAddLibrary(IdeContext* context, LPCWSTR applicationLibrary, const void* application, LPCWSTR libraryList,
                          LONG save) {
  return DevApplyLibraryList(context, applicationLibrary, application, libraryList, save);
}

DEVAPI LONG DevFindObject(IdeContext* context, LPWSTR buffer, LONG* size) {
  // Without size there is nowhere to report the room needed, so this case answers -1 without
  // setting an error.
  if (!size) return -1;
  if (!context || !buffer || *size <= 0) {
    *size = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return Guarded<LONG>(-1, [&] {
    std::u16string selection = qxdev::ReadLibrarySelection(context);
    // Counts the terminator, while the answer on success does not. For a selection of 6
    // characters, a size of 6 gives -1 with size set to 7; a size of 7 gives 6, with size 7.
    LONG needed = static_cast<LONG>(selection.size() + 1);
    if (needed > *size) {
      *size = needed;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return LONG{-1};
    }
    qxdev::CopyToBuffer(buffer, selection.size() + 1, selection);
    *size = needed;
    return static_cast<LONG>(selection.size());
  });
}

DEVAPI LONG DevGetObjectKind(IdeContext* context, LPCWSTR selection) {
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A null selection is stored as an empty text, so it forgets the remembered one as an empty text
  // does.
  return Guarded<LONG>(
      0, [&] { return qxdev::WriteLibrarySelection(context, selection ? selection : u"") ? LONG{1} : LONG{0}; });
}

DEVAPI LONG DevGetStylePath(LPWSTR path, LONG capacity) {
  // The capacity must be positive before the first character is written and before the cast to
  // size_t, which would turn a negative value into a huge one.
  if (!path || capacity <= 0) return 0;
  path[0] = u'\0';
  return Guarded<LONG>(
      0, [&] { return qxdev::CopyToBuffer(path, static_cast<size_t>(capacity), qxdev::FindStyleLibrary()); });
}
