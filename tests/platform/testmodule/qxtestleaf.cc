// The module the nested module loads from its own folder.
#include "test_modules.h"

QX_TEST_MODULE_EXPORT int QxLeafValue() { return 7; }
