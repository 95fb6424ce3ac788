// ide_status_module.cc - the IDE library's build progress callback as the tests see it: loaded under the IDE
// library's name, it hands every call to the sink the test set.
#define TEST_IDE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void (*g_sink)(void* record) = nullptr;
}

TEST_IDE_EXPORT void SetExeStatusSink(void (*sink)(void* record)) { g_sink = sink; }

TEST_IDE_EXPORT void PL_ExeStatus(void* record) {
  if (g_sink) g_sink(record);
}
