// The queries of vpdtool: each one call of the library on a read-only store.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <list>
#include <sys/stat.h>

#include "admin/tableFindings.h"
#include "exitStatus.h"
#include "queryCommands.h"
#include "recordJson.h"
#include "vpdDB.h"
#include "vpdTables.h"

namespace vpdtool {

namespace {

// Why the tables cannot be opened for reading: the data directory, or the first
// table that cannot be, with the system's reason.
std::string whyNoStore()
{
    struct stat st;
    if (::stat(vpdDataDir(), &st) != 0)
        return std::string("the data directory: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "the data directory is no directory";
    for (const vpdTableInfo_t& table : vpdAllTables()) {
        const vpdTableReader reader(table);
        if (!reader.isOpen())
            return std::string(table.path) + ": " + reader.error();
    }
    return "the tables could not be opened";
}

// Runs a query on a read-only store of the tables as they are. The constructor
// has reported which table when it throws; the tool adds why.
template <typename Query>
int onReadOnlyStore(Query query)
{
    try {
        vpdDB store(0);
        return query(store);
    } catch (int) {
        std::cerr << "vpdtool: the store in " << vpdDataDir() << " cannot be opened: " << whyNoStore() << std::endl;
        return NO_STORE;
    }
}

// A library result as the tool's exit status: VPD_OK delivered, anything else empty or not found.
int statusOf(int result)
{
    return result == VPD_OK ? DELIVERED : NOTHING_FOUND;
}

void printJson(const json& document)
{
    std::cout << document.dump(2) << std::endl;
}

// Records as the table dump prints them, each followed by an empty line, or as
// an inventory document of one kind.
template <typename Record>
void printRecords(const std::list<Record>& records, const char* kind, bool asJson)
{
    if (asJson) {
        json list = json::array();
        for (const Record& r : records)
            list.push_back(toJson(r));
        json document;
        document[kind] = list;
        printJson(document);
        return;
    }
    for (const Record& r : records)
        std::cout << r << std::endl;
}

// A query that finds nothing prints no text, but an empty list as JSON, so that
// a reader of the JSON always gets a document.
template <typename Record, typename Query>
int listQuery(const char* kind, bool asJson, Query query)
{
    return onReadOnlyStore([&](vpdDB& store) -> int {
        std::list<Record> found;
        const int result = query(store, found);
        if (result == VPD_OK || asJson)
            printRecords(result == VPD_OK ? found : std::list<Record>(), kind, asJson);
        return statusOf(result);
    });
}

template <typename Record, typename Query>
int recordQuery(const char* kind, bool asJson, Query query)
{
    return listQuery<Record>(kind, asJson, [&](vpdDB& store, std::list<Record>& found) {
        Record record;
        const int result = query(store, record);
        if (result == VPD_OK)
            found.push_back(record);
        return result;
    });
}

void printMtmsList(const std::list<mtms>& list, bool asJson)
{
    if (asJson) {
        json document;
        document["switch_mtms"] = json::array();
        for (const mtms& m : list)
            document["switch_mtms"].push_back(toJson(m));
        printJson(document);
        return;
    }
    for (const mtms& m : list)
        std::cout << m << "\n";
    std::cout.flush();
}

// show prints the tables in this order: SMA, BPA, switch chassis.
const table_t SHOWN_TABLES[3] = {SMA_TABLE, BPA_TABLE, CHASSIS_TABLE};

int showTablesAsJson(const std::string& which)
{
    json document;
    bool delivered = false;
    for (const table_t t : SHOWN_TABLES) {
        const vpdTableInfo_t& table = *vpdTableOf(t);
        if (which != "all" && which != table.kind)
            continue;
        json& list = document[table.kind] = json::array();
        const tableFindings_t findings =
            readTable(table, false, [&list](json&& record) { list.push_back(std::move(record)); });
        if (!findings.readable) {
            std::cerr << "vpdtool: show: " << table.path << ": " << findings.error << std::endl;
            return NO_STORE;
        }
        delivered = delivered || findings.records != 0;
    }
    printJson(document);
    return delivered ? DELIVERED : NOTHING_FOUND;
}

}  // namespace

int showTables(const std::string& which, bool asJson)
{
    if (asJson)
        return showTablesAsJson(which);
    return onReadOnlyStore([&](vpdDB& store) -> int {
        bool delivered = false;
        for (const table_t t : SHOWN_TABLES) {
            const vpdTableInfo_t* table = vpdTableOf(t);
            if (which != "all" && which != table->kind)
                continue;
            // showVPD returns 0 in every case: it dumped a record when the table holds one.
            store.showVPD(table->table);
            vpdTableReader reader(*table);
            delivered = delivered || reader.next() != nullptr;
        }
        return delivered ? DELIVERED : NOTHING_FOUND;
    });
}

int listCECs(bool asJson)
{
    return onReadOnlyStore([&](vpdDB& store) -> int {
        std::list<loc_id_t> ids;
        std::list<mtms> serials;
        const int result = store.getCECmtms(ids, serials);
        json document;
        document["cecs"] = json::array();
        if (result != VPD_OK) {
            if (asJson)
                printJson(document);
            return statusOf(result);
        }
        auto m = serials.begin();
        for (const loc_id_t& id : ids) {
            if (asJson) {
                document["cecs"].push_back(cecToJson(id, *m));
            } else {
                std::cout << "location id: " << id << " CEC_mtms: " << *m << "\n";
            }
            ++m;
        }
        if (asJson)
            printJson(document);
        std::cout.flush();
        return DELIVERED;
    });
}

int smaOfAdapter(uint frame, uint cage, uint adapter, bool asJson)
{
    return listQuery<smaVPD>("sma", asJson, [&](vpdDB& store, std::list<smaVPD>& found) {
        return store.getSMAvpd(frame, cage, adapter, found);
    });
}

int bpaByNetwork(uint network, bool asJson)
{
    return listQuery<bpaVPD>("bpa", asJson,
                             [&](vpdDB& store, std::list<bpaVPD>& found) { return store.getBPAvpdNW(network, found); });
}

int bpaByCage(uint frame, uint cage, bool asJson)
{
    return recordQuery<bpaVPD>("bpa", asJson,
                               [&](vpdDB& store, bpaVPD& record) { return store.getBPAvpd(frame, cage, record); });
}

int bpaByMtms(const mtms& frame_mtms, bool asJson)
{
    return recordQuery<bpaVPD>("bpa", asJson,
                               [&](vpdDB& store, bpaVPD& record) { return store.getBPAvpd(frame_mtms, record); });
}

int switchByCage(uint frame, uint cage, bool asJson)
{
    return recordQuery<chassisVPD>(
        "chassis", asJson, [&](vpdDB& store, chassisVPD& record) { return store.getSwitchvpd(frame, cage, record); });
}

int switchByFrame(uint frame, bool asJson)
{
    return listQuery<chassisVPD>("chassis", asJson, [&](vpdDB& store, std::list<chassisVPD>& found) {
        return store.getSwitchvpd(frame, found);
    });
}

int switchByNetwork(uint network, bool asJson)
{
    return listQuery<chassisVPD>("chassis", asJson, [&](vpdDB& store, std::list<chassisVPD>& found) {
        return store.getSwitchvpdNW(network, found);
    });
}

int switchByMtms(const mtms& sw_mtms, bool asJson)
{
    return recordQuery<chassisVPD>(
        "chassis", asJson, [&](vpdDB& store, chassisVPD& record) { return store.getSwitchvpd(sw_mtms, record); });
}

int switchMtmsOfFrame(uint frame, bool asJson)
{
    return onReadOnlyStore([&](vpdDB& store) -> int {
        std::list<mtms> found;
        const int result = store.getSwitchmtms(frame, found);
        if (result == VPD_OK || asJson)
            printMtmsList(result == VPD_OK ? found : std::list<mtms>(), asJson);
        return statusOf(result);
    });
}

int smaTimestamp(bool asJson)
{
    return onReadOnlyStore([&](vpdDB& store) -> int {
        time_t seconds = 0;
        if (store.getCECtimestamp(seconds) != VPD_OK) {
            std::cerr << "vpdtool: timestamp: " << vpdTableOf(SMA_TABLE)->path << ": " << std::strerror(errno)
                      << std::endl;
            return NO_STORE;
        }
        // The time is that of the file; an empty table is told by its status as for every query.
        vpdTableReader sma(*vpdTableOf(SMA_TABLE));
        const bool empty = sma.next() == nullptr;
        struct tm local = {};
        char text[64] = "";
        if (localtime_r(&seconds, &local) == nullptr ||
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local) == 0)
            std::snprintf(text, sizeof text, "(not a local time)");
        if (asJson) {
            json document;
            document["sma_timestamp"]["local_time"] = text;
            document["sma_timestamp"]["seconds"] = static_cast<long long>(seconds);
            printJson(document);
        } else {
            std::cout << "local time: " << text << "\n"
                      << "seconds:    " << static_cast<long long>(seconds) << std::endl;
        }
        if (empty)
            std::cerr << "vpdtool: timestamp: the SMA table holds no record" << std::endl;
        return empty ? NOTHING_FOUND : DELIVERED;
    });
}

}  // namespace vpdtool
