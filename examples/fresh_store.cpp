// Constructs a fresh store on the compiled-in data directory, stores one SMA
// record, reads it back and prints the SMA table.
#include <iostream>
#include <list>

#include "vpdDB.h"

int main()
{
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
        std::cerr << "the store could not be opened" << std::endl;
        return 3;
    }
    return 0;
}
