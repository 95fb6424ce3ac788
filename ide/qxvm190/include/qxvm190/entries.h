// entries.h - (being written)
#pragma once

#include <qxvm190.h>
