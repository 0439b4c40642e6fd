// A client written the way the fabric's programs are: the headers by their plain
// names, found on the include path that find_package(vpdDB) or pkg-config gives.
// It lists the switch chassis of frame 1 that vpd_client stored:
//   c++ -std=c++17 plain_client.cpp $(pkg-config --cflags --libs vpdDB) -o plain_client
#include <iostream>
#include <list>

#include "Traceit.h"
#include "bpaVPD.h"
#include "chassisVPD.h"
#include "fru_stanza.h"
#include "locid.h"
#include "mtms.h"
#include "rtk_const.h"
#include "smaVPD.h"
#include "vpdDB.h"

int main()
{
    const uint frame = 1;
    try {
        vpdDB reader(0);
        std::list<mtms> switches;
        if (reader.getSwitchmtms(frame, switches) != 0) {
            std::cerr << "plain_client: no switch chassis in frame " << frame << std::endl;
            return 1;
        }
        for (const mtms& m : switches)
            std::cout << "frame " << frame << " switch " << m << std::endl;
    } catch (int) {
        std::cerr << "plain_client: the store cannot be opened" << std::endl;
        return 3;
    }
    // The record types and the trace levels come with the plain names too.
    static_assert(sizeof(smaVPD) == 160 && sizeof(bpaVPD) == 1508 && sizeof(chassisVPD) == 2284, "record sizes");
    static_assert(sizeof(fru_stanza) == 104 && SOFTWARE_ERR == 64, "FRU stanza and trace levels");
    return 0;
}
