// fake_dev_proxy.cc - CreateDevProxyInterface that makes no proxy, as the real one does when out of memory.
#include <qxdevproxy190.h>

QXDEVPROXYAPI IQX_DevProxy* CreateDevProxyInterface(LONG) { return nullptr; }
