// painter_exports.cpp - which classes are loaded: an object is loaded exactly while the IDE's list of open
// painters holds it, as "<library>\<entry>".
#include <qxsys190/ide_messages.h>

#include <new>
#include <string>
#include <vector>

#include "qxvm190.h"
#include "source/class_model.h"

using qxvm::HighWord;
using qxvm::kChainWord;
using qxvm::LowWord;
using qxvm::ModelClass;
using qxvm::SessionModel;

namespace {

// The three parts of a painter's path, lower-cased when read so that later comparisons can be
// plain equality.
struct OpenPainter {
  std::u16string library;  // lower case
  std::u16string object;   // lower case, without the suffix
  std::u16string suffix;   // lower case
};

// Asks the IDE anew on each call and keeps nothing between calls. The path
// "C:\App\Main.lib\w_main.win" becomes library "c:\app\main.lib", object "w_main" and suffix
// "win".
std::vector<OpenPainter> OpenPainters() {
  std::vector<OpenPainter> painters;
  LONG count = 0;
  void** list = QX_GetPainters_SrcCtrl(nullptr, &count);
  for (LONG i = 0; i < count; ++i) {
    WCHAR path[1024];
    // A painter that has no path to give is passed over.
    if (!QX_GetPainterFullPath_SrcCtrl(list[i], path, static_cast<LONG>(std::size(path)))) continue;
    std::u16string full = qxvm::LowerName(path);
    size_t slash = full.rfind(u'\\');
    size_t dot = full.rfind(u'.');
    // A dot before the last backslash belongs to a folder or library name, so such an entry has no
    // suffix and is skipped.
    if (slash == std::u16string::npos || dot == std::u16string::npos || dot < slash) continue;
    painters.push_back({full.substr(0, slash), full.substr(slash + 1, dot - slash - 1), full.substr(dot + 1)});
  }
  // The strings were copied above, so the IDE's list can be given back before returning.
  QX_FreePainters_SrcCtrl(list, count);
  return painters;
}

// Compares whole paths without regard to case; two spellings of one file, such as a relative and a
// full path, do not match.
bool IsInList(const qxvm::VmSessionRecord* session, const std::u16string& library) {
  for (LONG i = 0; i < session->libraryCount; ++i)
    if (qxvm::LowerName(session->libraries[i]) == library) return true;
  return false;
}

// The object class of a class (the outermost class of its entry); null for the machine's.
const ModelClass* ObjectClassOf(SessionModel* model, DWORD classOrHandle) {
  const ModelClass* cls = model ? model->ClassOf(classOrHandle) : nullptr;
  if (!cls || qxvm::IsMachineId(cls->id) || !cls->entry) return nullptr;
  return model->Class(cls->group);
}

// Matches library and object name but not the suffix. A null object, as ObjectClassOf gives for a
// machine class, is never open.
bool IsOpen(const std::vector<OpenPainter>& painters, const ModelClass* object) {
  if (!object) return false;
  std::u16string library = qxvm::LowerName(object->library);
  std::u16string name = qxvm::LowerName(object->object);
  for (const auto& painter : painters)
    if (painter.library == library && painter.object == name) return true;
  return false;
}

// Whether an open object derives from the class: its ancestors, through session classes, reach it.
bool IsInheritedByOpenObject(SessionModel* model, const std::vector<OpenPainter>& painters, const ModelClass* cls) {
  for (const auto& painter : painters) {
    const ModelClass* open = model->FindObject(painter.library, painter.object, 0);
    // The limit of 64 steps ends the walk even if the inheritance forms a circle. The comparison
    // comes after the step to the parent, so an open object does not count as its own descendant.
    for (int depth = 0; open && depth < 64; ++depth) {
      DWORD parent = model->Parent(open);
      if (HighWord(parent) == kChainWord) break;
      open = model->ClassOf(parent);
      if (open == cls) return true;
    }
  }
  return false;
}

// Keeps allocation failures inside the module; they answer 0, the same as "not open".
template <typename Body>
LONG Guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

}  // namespace

// Answers the id of the object class that contains the asked class, and only while that object is
// open. A control nested in an open window thus gives the window's id.
QXVMAPI LONG VmGetClassGroup(void* session, DWORD classOrHandle) {
  return Guarded([&]() -> LONG {
    SessionModel* model = SessionModel::Of(qxvm::VmSessionFromHandle(session));
    const ModelClass* object = ObjectClassOf(model, classOrHandle);
    return IsOpen(OpenPainters(), object) ? object->id : 0;
  });
}

// 'W' asks whether the class's object is open itself, 'R' whether an open object derives from it;
// other letters answer 0.
QXVMAPI LONG VmClassHasAttribute(void* session, DWORD classOrHandle, LONG attribute) {
  return Guarded([&]() -> LONG {
    SessionModel* model = SessionModel::Of(qxvm::VmSessionFromHandle(session));
    const ModelClass* object = ObjectClassOf(model, classOrHandle);
    if (!object) return 0;
    auto painters = OpenPainters();
    if (attribute == 'W') return IsOpen(painters, object) ? 1 : 0;
    if (attribute == 'R') return IsInheritedByOpenObject(model, painters, object) ? 1 : 0;
    return 0;
  });
}

QXVMAPI LONG VmQueryClass(void* session, DWORD classOrHandle) { return VmClassHasAttribute(session, classOrHandle, 'W'); }

// 'W' is tested first, so a class that is open and also an ancestor of an open object answers 'W'.
QXVMAPI LONG VmGetClassAttribute(void* session, DWORD classOrHandle) {
  if (VmClassHasAttribute(session, classOrHandle, 'W')) return 'W';
  return VmClassHasAttribute(session, classOrHandle, 'R') ? 'R' : 0;
}

// Only painters with the suffixes win, men, fun and udo count, and only those whose library is in
// the session's list.
QXVMAPI LONG VmIsPainterOpen(void* session) {
  return Guarded([&]() -> LONG {
    auto* record = qxvm::VmSessionFromHandle(session);
    if (!record) return 0;
    for (const auto& painter : OpenPainters()) {
      bool scripted = painter.suffix == u"win" || painter.suffix == u"men" || painter.suffix == u"fun" ||
                      painter.suffix == u"udo";
      if (scripted && IsInList(record, painter.library)) return 1;
    }
    return 0;
  });
}

// Answers 1 when a painter of any suffix holds an entry from one of the session's libraries, else
// 0. Unlike VmIsPainterOpen it does not look at the kind of object.
QXVMAPI LONG VmCheckBuildable(void* session) {
  return Guarded([&]() -> LONG {
    auto* record = qxvm::VmSessionFromHandle(session);
    if (!record) return 0;
    for (const auto& painter : OpenPainters())
      if (IsInList(record, painter.library)) return 1;
    return 0;
  });
}
