// log_lock.h - what the log's writer and its output-pane side share: the one lock over the file step and
// the log-tab flag, and the hand-over of pane calls to the UI thread.
#pragma once

#include <qxsys190/context.h>

#include <mutex>
#include <string>
#include <vector>

namespace qxlib {

std::mutex& LogLock();

// One call on the output pane: a line (or none) with the mode.
struct PaneRequest {
  std::u16string line;
  bool hasLine = false;
  LONG mode = 0;
};

// Runs the requests on the thread of the context's frame window: now when that is this thread (after any
// requests handed over before), else queued for it in order.
void DeliverPaneRequests(IdeContext* context, const std::u16string& tab, std::vector<PaneRequest> requests);

}  // namespace qxlib
