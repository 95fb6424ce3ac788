// ide_status_module.cc - the IDE library's build progress callback as the tests see it: loaded under the IDE
// library's name, it hands every call to the sink the test set.
#include "ide_status_module.h"

namespace {
void (*g_sink)(ExeBuildRecord* record) = nullptr;
}

TEST_IDE_EXPORT void SetExeStatusSink(void (*sink)(ExeBuildRecord* record)) { g_sink = sink; }

QX_PAINTER_EXPORT void PL_ExeStatus(ExeBuildRecord* record) {
  if (g_sink) g_sink(record);
}
