// A client of the installed store: stores one switch chassis record on a fresh
// store, then finds it again by its type-model-serial on a read-only store.
// Built with find_package(vpdDB) (CMakeLists.txt beside it) or with pkg-config:
//   c++ -std=c++17 vpd_client.cpp $(pkg-config --cflags --libs vpdDB) -o vpd_client
#include <vpdDB/vpdDB.h>

#include <iostream>

int main()
{
    const loc_id_t where(0, 0, CHASSIS, 1, 5, 0);  // network, plane, type, frame, cage, chip
    const mtms serial("7874-240", "0AB1041");
    try {
        vpdDB store;  // fresh: the tables become "<table>.old", three empty tables
        chassisVPD sw;
        sw.setLocid(where);
        sw.setSWmtms(serial);
        sw.setSWfru(fru_stanza("IB SWITCH CHASSIS 24X DDR", "44V4512", "H86211", "44V4513", "YL1110A0B31", "28E7",
                               "YL1107A0B310"));
        sw.setTimestamp("2025-03-04 09:10:42");
        if (store.putVPD(where, &sw) != 0) {
            std::cerr << "vpd_client: the record is not on file" << std::endl;
            return 1;
        }
    } catch (int) {
        std::cerr << "vpd_client: the store cannot be made" << std::endl;
        return 3;
    }
    try {
        vpdDB reader(0);
        chassisVPD found;
        if (reader.getSwitchvpd(serial, found) != 0 || found.getLocid() != where) {
            std::cerr << "vpd_client: the record is not found again" << std::endl;
            return 1;
        }
        std::cout << "stored and found again: switch " << found.getSWmtms() << " at" << found.getLocid() << std::endl;
    } catch (int) {
        std::cerr << "vpd_client: the store cannot be opened" << std::endl;
        return 3;
    }
    return 0;
}
