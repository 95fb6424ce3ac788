// ide_status_module.h - the stand-in of the IDE library's build progress callback (PL_ExeStatus), which hands
// every call to the sink the test set.
#pragma once

#include <painter_exports.h>

#define TEST_IDE_EXPORT extern "C" __attribute__((visibility("default")))

TEST_IDE_EXPORT void SetExeStatusSink(void (*sink)(ExeBuildRecord* record));
