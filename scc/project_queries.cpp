// project_queries.cpp - questions Orvalang code asks of an SCC provider project through a connection of its
// own for one call: which targets the project holds, and which project the provider proposes.
#include "scc/query_exports.h"

#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "framework/browser/browser_support.h"
#include "framework/holders/interface_ptr.h"
#include "scc/orvalang_call.h"

namespace {

constexpr char16_t kTargetSuffix[] = u".qxt";
constexpr size_t kProjectCapacity = 261;
constexpr size_t kUserIdCapacity = 66;

// The texts of the connection the functions make, in SMS_Connect's order.
struct ConnectionArguments {
  std::u16string provider, userId, project, auxProject, localPath;
};

// A null text is passed as an empty one; *anyNull notes it, since it makes the result null.
ConnectionArguments ReadConnectionArguments(VmCallFrame* frame, bool* anyNull) {
  ConnectionArguments read;
  for (std::u16string* text : {&read.provider, &read.userId, &read.project, &read.auxProject, &read.localPath}) {
    LONG isNull = 0;
    LPCWSTR value = VmGetArgText(frame, &isNull);
    if (isNull) *anyNull = true;
    *text = value && !isNull ? value : u"";
  }
  return read;
}

// A connection record for one call, disconnected (the provider unloaded) when it ends.
class OneCallConnection {
 public:
  OneCallConnection() {
    IdeContext* context = SysGetContext();
    m_record.ideContext = context;
    m_record.pool = context ? context->pool : nullptr;
  }
  ~OneCallConnection() { SMS_Disconnect(&m_record); }
  OneCallConnection(const OneCallConnection&) = delete;
  OneCallConnection& operator=(const OneCallConnection&) = delete;
  LONG Connect(const ConnectionArguments& with, LONG openProject) {
    return SMS_Connect(&m_record, with.provider.c_str(), with.userId.c_str(), with.project.c_str(),
                       with.auxProject.c_str(), with.localPath.c_str(), openProject, 1);
  }
  SMS_Connection* Record() { return &m_record; }

 private:
  SMS_Connection m_record{};
};

std::u16string_view FileNamePart(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The targets the provider lists below the folder (all of the project's without one) as file names; false
// when the provider could not list them.
bool ListTargets(SMS_Connection* connection, ICollectionObject* suffixes, LPCWSTR folder, qxlib::VmTextArray& names) {
  ShrList* list = nullptr;
  LONG listed = 0;
  if (folder) {
    LPCWSTR folders[] = {folder};
    listed = SMS_BuildList(connection, 1, folders, kSmsListDirectories, suffixes, &list);
  } else {
    listed = SMS_BuildList(connection, 0, nullptr, 0, suffixes, &list);
  }
  if (!listed) return false;
  if (!list) return true;
  for (ShrListNode* node = list->first; node; node = node->next) {
    auto* item = static_cast<SMS_ListItem*>(node->data);
    if (!item || !item->fileName) break;
    std::u16string name(FileNamePart(item->fileName));
    names.Append(name.c_str());
  }
  SMS_FreeList(connection, list);
  return true;
}

}  // namespace

QX_ORVALANG_EXPORT(pl_getsourcedtargets) {
  qxlib::WaitCursor wait;
  InterfacePtr<ICollectionObject> suffixes;
  if (FAILED(ShrCollectionCreate(suffixes.Out()))) suffixes.Reset();
  bool textNull = false;
  ConnectionArguments with = ReadConnectionArguments(frame, &textNull);
  // A null directory asks for the whole project: that is no null argument.
  LONG directoryNull = 0;
  std::u16string directory = VmGetArgText(frame, &directoryNull);
  LONG isNull = 0;
  const VmValueRecord* argument = VmGetArgValue(frame, &isNull);
  bool arrayNull = (argument->flags & VM_VALUE_NULL) != 0;
  qxlib::VmTextArray names(frame);
  InterfacePtr<IStringObject> suffix;
  // Without the filter every file of the project would pass as a target.
  if (!suffixes || FAILED(ShrStringCreate(kTargetSuffix, suffix.Out())) || FAILED(suffixes->Append(suffix.Get()))) {
    qxlib::SetIntegerResult(frame, -1, true);
    return 1;
  }
  OneCallConnection connection;
  if (connection.Connect(with, 1) < 0) {
    qxlib::SetIntegerResult(frame, -1, true);
    return 1;
  }
  bool listed = false;
  if (directoryNull) {
    listed = ListTargets(connection.Record(), suffixes.Get(), nullptr, names);
  } else {
    // An empty directory is the local root itself.
    LPWSTR resolved = directory.empty() ? nullptr : ShrPathResolve(with.localPath.c_str(), directory.c_str());
    std::u16string folder = resolved ? resolved : directory.empty() ? with.localPath : directory;
    ShrFree(resolved);
    if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    listed = ListTargets(connection.Record(), suffixes.Get(), folder.c_str(), names);
  }
  names.StoreInto(argument);
  qxlib::SetIntegerResult(frame, listed ? 0 : -1, arrayNull || textNull);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getsourceprojectpath) {
  bool argumentNull = false;
  ConnectionArguments with = ReadConnectionArguments(frame, &argumentNull);
  LONG isNull = 0;
  BOOL newProject = VmGetArg(frame, &isNull) ? TRUE : FALSE;
  if (isNull) argumentNull = true;
  const VmValueRecord* projectArgument = VmGetArgValue(frame, &isNull);
  const VmValueRecord* auxArgument = VmGetArgValue(frame, &isNull);
  const VmValueRecord* userArgument = VmGetArgValue(frame, &isNull);
  for (const VmValueRecord* argument : {projectArgument, auxArgument, userArgument})
    if (argument->flags & VM_VALUE_NULL) argumentNull = true;
  OneCallConnection connection;
  if (connection.Connect(with, 0) < 0) {
    qxlib::SetIntegerResult(frame, -1, argumentNull);
    return 1;
  }
  char user[kUserIdCapacity], project[kProjectCapacity], aux[kProjectCapacity], local[kProjectCapacity];
  LONG result = -1;
  SMS_Binding* binding = connection.Record()->binding;
  auto choose = qxlib::SmsProviderFunction<decltype(&SccGetProjPath)>(binding, kSccGetProjPath);
  // A text the provider cannot take unchanged is not passed at all; without the function the texts go back as
  // they came.
  bool passed = qxlib::SmsToMultibyte(with.userId.c_str(), user, sizeof user, u"the user id") &&
                qxlib::SmsToMultibyte(with.project.c_str(), project, sizeof project, u"the project") &&
                qxlib::SmsToMultibyte(with.auxProject.c_str(), aux, sizeof aux, u"the aux project path") &&
                qxlib::SmsToMultibyte(with.localPath.c_str(), local, sizeof local, u"the local project path");
  std::u16string chosenUser = with.userId, chosenProject = with.project, chosenAux = with.auxProject;
  if (passed && choose) {
    if (choose(binding->providerContext, GetActiveWindow(), user, project, local, aux, FALSE, &newProject) == SCC_OK)
      result = 0;
    user[sizeof user - 1] = project[sizeof project - 1] = aux[sizeof aux - 1] = 0;
    chosenUser = text::FromAnsi(user);
    chosenProject = text::FromAnsi(project);
    chosenAux = text::FromAnsi(aux);
  }
  if (chosenUser == with.userId && chosenProject == with.project && chosenAux == with.auxProject) result = -1;
  DWORD mode = frame->stringMode;
  qxlib::StoreRefText(frame, projectArgument, chosenProject.c_str(), mode);
  qxlib::StoreRefText(frame, auxArgument, chosenAux.c_str(), mode);
  qxlib::StoreRefText(frame, userArgument, chosenUser.c_str(), mode);
  qxlib::SetIntegerResult(frame, result, argumentNull);
  return 1;
}
