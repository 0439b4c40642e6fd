// The store's tables as the library itself keeps them: one array, whose size the
// library's own code may rely on. Programs see vpdTableCount() and vpdTableAt().
#ifndef TABLELIST_H
#define TABLELIST_H

#include "vpdTables.h"

extern const vpdTableInfo_t vpdTables[3];

#endif
