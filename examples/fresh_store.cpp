// Constructs a fresh store, stores one SMA record, reads it back and prints the
// SMA table. The store is the example's own, compiled on a data directory inside
// the build tree: a fresh store moves the tables it finds aside, and an example
// must not do that to a real fabric's tables.
#include <cerrno>
#include <iostream>
#include <list>
#include <sys/stat.h>

#include "vpdDB.h"

#ifndef VPD_EXAMPLE_DATA_DIR
#error "VPD_EXAMPLE_DATA_DIR, the data directory of the example's store, is set by the build"
#endif

int main()
{
    // The store makes its tables but not their directory.
    if (mkdir(VPD_EXAMPLE_DATA_DIR, 0755) != 0 && errno != EEXIST) {
        std::cerr << "cannot make " << VPD_EXAMPLE_DATA_DIR << std::endl;
        return 3;
    }
    try {
        vpdDB store;
        smaVPD sma;
        const loc_id_t where(0, 0, SMA, 1, 2, 0);
        sma.setLocid(where);
        sma.setCECmtms(mtms("9125F2A", "0212345"));
        sma.setTimestamp("2026-12-22 10:00:00");
        if (store.putVPD(where, &sma) != 0)
            return 1;
        std::list<smaVPD> found;
        if (store.getSMAvpd(1, 2, 1, found) != 0)
            return 1;
        store.showVPD(SMA_TABLE);
    } catch (int) {
        std::cerr << "the store in " << VPD_EXAMPLE_DATA_DIR << " could not be opened" << std::endl;
        return 3;
    }
    return 0;
}
