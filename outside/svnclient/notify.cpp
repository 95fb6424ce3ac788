// notify.cpp - filtering libsvn's notifications into the reports callers expect.
#include "notify.h"

#include <windows.h>

#include <filesystem>
#include <optional>

#include <svn_path.h>

#include "local_paths.h"
#include "svn_result.h"

namespace svnclient {

namespace {

// Callers know the notification numbers up to commit finalizing; later libsvn adds finer ones.
constexpr uint32_t kLastKnownAction = svn_wc_notify_commit_finalizing;

bool Conflicted(const svn_wc_notify_t& n) {
  return n.content_state == svn_wc_notify_state_conflicted || n.prop_state == svn_wc_notify_state_conflicted;
}

// The number callers know for an action, or nothing when the report means nothing to them.
std::optional<uint32_t> KnownAction(const svn_wc_notify_t& n) {
  if (static_cast<uint32_t>(n.action) > kLastKnownAction) return std::nullopt;
  return n.action;
}

bool ChangesWorkingCopy(svn_wc_notify_action_t action) {
  switch (action) {
    case svn_wc_notify_restore:
    case svn_wc_notify_update_delete:
    case svn_wc_notify_update_add:
    case svn_wc_notify_update_update:
    case svn_wc_notify_update_replace:
    case svn_wc_notify_tree_conflict:
    case svn_wc_notify_update_external_removed:
    case svn_wc_notify_update_shadowed_add:
    case svn_wc_notify_update_shadowed_update:
    case svn_wc_notify_update_shadowed_delete:
    case svn_wc_notify_update_broken_lock:
      return true;
    default:
      return false;
  }
}

// libsvn leaves the kind unknown in some reports (revert, resolve): the disk tells a file from a folder.
int32_t NodeKind(const svn_wc_notify_t& n) {
  if (n.kind != svn_node_unknown || !n.path || !*n.path || svn_path_is_url(n.path)) return static_cast<int32_t>(n.kind);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(n.path, error);
  if (error || !std::filesystem::exists(status)) return svn_node_none;
  return std::filesystem::is_directory(status) ? svn_node_dir : svn_node_file;
}

}  // namespace

void Notifier::Begin(SvnNotifyFunc func, void* context) {
  End();
  m_func = func;
  m_context = context;
}

void Notifier::End() {
  m_func = nullptr;
  m_context = nullptr;
  m_changes = 0;
  m_finalizing = false;
  svn_error_clear(m_firstFailure);
  m_firstFailure = nullptr;
}

svn_error_t* Notifier::TakeFirstFailure() {
  svn_error_t* failure = m_firstFailure;
  m_firstFailure = nullptr;
  return failure;
}

void Notifier::Receive(void* baton, const svn_wc_notify_t* notify, apr_pool_t*) {
  auto* self = static_cast<Notifier*>(baton);
  if (!self || !notify) return;
  if (notify->action == svn_wc_notify_commit_finalizing) self->m_finalizing = true;
  std::optional<uint32_t> action = KnownAction(*notify);
  if (!action) return;
  if (ChangesWorkingCopy(notify->action)) ++self->m_changes;
  if (notify->err && !self->m_firstFailure) self->m_firstFailure = svn_error_dup(notify->err);
  try {
    self->Report(*notify, *action);
    if (Conflicted(*notify)) self->Report(*notify, kSvnNotifyConflict);
  } catch (...) {
    // A report that cannot be built is dropped; libsvn must not see an exception.
  }
}

void Notifier::Report(const svn_wc_notify_t& n, uint32_t action) {
  if (!m_func) return;
  std::u16string path = ShownPath(n.path && *n.path ? n.path : n.url);
  std::u16string owner = n.lock && n.lock->owner ? text::FromUtf8(n.lock->owner) : std::u16string();
  std::u16string message = n.err ? ErrorText(n.err) : std::u16string();
  m_func(path.c_str(), action, NodeKind(n), owner.c_str(), ErrorNumber(n.err), message.c_str(),
         m_context);
}

}  // namespace svnclient
