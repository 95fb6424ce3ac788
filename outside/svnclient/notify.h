// notify.h - libsvn's notifications passed on to the caller's callback, one report per path.
#pragma once

#include <svn_wc.h>

#include "svnclient.h"

namespace svnclient {

// Bound to a session's client context; each call that reports paths opens a NotifyScope around its work.
class Notifier {
 public:
  static void Receive(void* baton, const svn_wc_notify_t* notify, apr_pool_t* pool);

  void Begin(SvnNotifyFunc func, void* context);
  void End();
  // The paths an update added, deleted, changed or put in conflict.
  int Changes() const { return m_changes; }
  // A commit of the running call is being finalized: from here on it cannot be taken back.
  bool Finalizing() const { return m_finalizing; }
  // The first path that failed, handed over to the caller (null when none did).
  svn_error_t* TakeFirstFailure();

 private:
  void Report(const svn_wc_notify_t& notify, uint32_t action);

  SvnNotifyFunc m_func = nullptr;
  void* m_context = nullptr;
  int m_changes = 0;
  bool m_finalizing = false;
  svn_error_t* m_firstFailure = nullptr;
};

class NotifyScope {
 public:
  NotifyScope(Notifier& notifier, SvnNotifyFunc func, void* context) : m_notifier(notifier) {
    m_notifier.Begin(func, context);
  }
  ~NotifyScope() { m_notifier.End(); }
  NotifyScope(const NotifyScope&) = delete;
  NotifyScope& operator=(const NotifyScope&) = delete;

 private:
  Notifier& m_notifier;
};

}  // namespace svnclient
