// fake_dev_proxy.cc - CreateDevProxyInterface that makes no proxy, as the real one does when out of memory.
extern "C" __attribute__((visibility("default"))) void* CreateDevProxyInterface(long) { return nullptr; }
