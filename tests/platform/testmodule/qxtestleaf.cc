// The module the nested module loads from its own folder.
extern "C" __attribute__((visibility("default"))) int QxLeafValue() { return 7; }
