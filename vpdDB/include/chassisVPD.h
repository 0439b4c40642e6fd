// VPD of one switch chassis with its two DCAs and 16 riser cards:
// one record of the switch chassis table, 2284 bytes on file.
#ifndef CHASSISVPD_H
#define CHASSISVPD_H

#include <cstddef>
#include <cstring>
#include <ostream>

#include "fru_stanza.h"
#include "locid.h"
#include "mtms.h"
#include "vpd_text.h"

// One riser card with the devices it connects, 120 bytes, no gaps.
struct riser_vpd_t {
    loc_id_t nbr1;         // first neighbour
    int port1;             // port towards the first neighbour
    loc_id_t nbr2;         // second neighbour
    int port2;             // port towards the second neighbour
    fru_stanza riser_fru;  // VPD of the riser card
};

static_assert(sizeof(riser_vpd_t) == 120, "a riser is 120 bytes on file");
static_assert(offsetof(riser_vpd_t, nbr1) == 0, "nbr1");
static_assert(offsetof(riser_vpd_t, port1) == 4, "port1");
static_assert(offsetof(riser_vpd_t, nbr2) == 8, "nbr2");
static_assert(offsetof(riser_vpd_t, port2) == 12, "port2");
static_assert(offsetof(riser_vpd_t, riser_fru) == 16, "riser_fru");

class chassisVPD {
public:
    static constexpr int RISERS = 16;

    // Zero locations, empty texts and timestamp; the gap and the riser ports are
    // zeroed too, so that no undefined byte is ever written to a table file.
    chassisVPD() : gap{}, timestamp{}
    {
        for (riser_vpd_t& r : riser) {
            r.port1 = 0;
            r.port2 = 0;
        }
    }
    chassisVPD(const chassisVPD&) = default;  // every byte, gap included

    // Member by member; the texts by bounded copy, the gap is not written.
    chassisVPD& operator=(const chassisVPD& other)
    {
        loc_id = other.loc_id;
        sw_mtms = other.sw_mtms;
        sw_fru = other.sw_fru;
        dca1_fru = other.dca1_fru;
        dca2_fru = other.dca2_fru;
        for (int i = 0; i < RISERS; ++i)
            riser[i] = other.riser[i];
        std::memmove(timestamp, other.timestamp, sizeof timestamp);  // safe when other is *this
        return *this;
    }

    void setLocid(loc_id_t id) { loc_id = id; }
    // At most 28 characters, up to a NUL; the rest of the field is NUL.
    void setTimestamp(const char* text)
    {
        vpdText::setField(timestamp, TIMESTAMP_SIZE, TIMESTAMP_SIZE, text, TIMESTAMP_SIZE);
    }
    void setSWmtms(const mtms& m) { sw_mtms = m; }
    void setSWfru(const fru_stanza& fru) { sw_fru = fru; }
    void setDca1(const fru_stanza& fru) { dca1_fru = fru; }
    void setDca2(const fru_stanza& fru) { dca2_fru = fru; }
    // The riser setters take the riser index last; an index outside 0 to 15 changes nothing.
    void setRiser(const fru_stanza& fru, int i)
    {
        if (isRiser(i))
            riser[i].riser_fru = fru;
    }
    void setNeighbor1(loc_id_t id, int i)
    {
        if (isRiser(i))
            riser[i].nbr1 = id;
    }
    void setNeighbor2(loc_id_t id, int i)
    {
        if (isRiser(i))
            riser[i].nbr2 = id;
    }
    void setPort1(int port, int i)
    {
        if (isRiser(i))
            riser[i].port1 = port;
    }
    void setPort2(int port, int i)
    {
        if (isRiser(i))
            riser[i].port2 = port;
    }

    loc_id_t getLocid() const { return loc_id; }
    mtms getSWmtms() const { return sw_mtms; }
    fru_stanza getSWfru() const { return sw_fru; }
    fru_stanza getDca1() const { return dca1_fru; }
    fru_stanza getDca2() const { return dca2_fru; }
    // An index outside 0 to 15 gives an empty stanza.
    fru_stanza getRiser(int i) const { return isRiser(i) ? riser[i].riser_fru : fru_stanza(); }
    // Assigns riser i to r and returns 0; an index outside 0 to 15 leaves r alone and returns -1.
    int getRiserStruct(riser_vpd_t& r, int i) const
    {
        if (!isRiser(i))
            return -1;
        r = riser[i];
        return 0;
    }
    char* getTimestamp() { return timestamp; }
    const char* getTimestamp() const { return timestamp; }

    static constexpr std::size_t SIZE = 2284;
    static constexpr std::size_t TIMESTAMP_SIZE = 28;
    // The leading bytes that hold every field a look-up compares: the location and the switch mtms.
    static constexpr std::size_t KEY_BYTES = 21;

    friend std::ostream& operator<<(std::ostream& os, const chassisVPD& sw);
    // A table scan reads the key fields in place, through a view of them alone.
    template <typename Record>
    friend class recordKeys;

private:
    static bool isRiser(int i) { return i >= 0 && i < RISERS; }

    static void layoutChecks()
    {
        static_assert(offsetof(chassisVPD, loc_id) == 0, "loc_id");
        static_assert(offsetof(chassisVPD, sw_mtms) == 4, "sw_mtms");
        static_assert(offsetof(chassisVPD, sw_fru) == 21, "sw_fru");
        static_assert(offsetof(chassisVPD, dca1_fru) == 125, "dca1_fru");
        static_assert(offsetof(chassisVPD, dca2_fru) == 229, "dca2_fru");
        static_assert(offsetof(chassisVPD, gap) == 333, "gap");
        static_assert(offsetof(chassisVPD, riser) == 336, "riser");
        static_assert(offsetof(chassisVPD, timestamp) == 2256, "timestamp");
        static_assert(offsetof(chassisVPD, sw_mtms) + sizeof(mtms) == KEY_BYTES, "key bytes");
    }

    loc_id_t loc_id;               // location of the switch chassis
    mtms sw_mtms;                  // type-model-serial of the switch
    fru_stanza sw_fru;             // VPD of the switch
    fru_stanza dca1_fru;           // VPD of the first DCA
    fru_stanza dca2_fru;           // VPD of the second DCA
    [[maybe_unused]] char gap[3];  // aligns the risers; no meaning
    riser_vpd_t riser[RISERS];     // riser card i at offset 336 + 120 * i
    char timestamp[28];            // text, no terminator byte of its own
};

static_assert(sizeof(chassisVPD) == chassisVPD::SIZE, "a switch chassis record is 2284 bytes on file");

inline std::ostream& operator<<(std::ostream& os, const chassisVPD& sw)
{
    os << "location id: " << sw.loc_id << "\n";
    os << "switch mtms:\n " << sw.sw_mtms << "\n";
    os << "switch fru: \n " << sw.sw_fru << "\n";
    os << "dca1 fru: \n " << sw.dca1_fru << "\n";
    os << "dca2 fru: \n " << sw.dca2_fru << "\n";
    os << "riser card data include neighbor info:  "
       << "\n";
    for (const riser_vpd_t& r : sw.riser) {
        os << "\nneighbor1: " << r.nbr1 << " port " << r.port1 << "\nneighbor2: " << r.nbr2 << " port " << r.port2
           << "\nriser fru: " << r.riser_fru << "\n";
    }
    vpdText::print(os, sw.timestamp, chassisVPD::TIMESTAMP_SIZE);
    os << std::endl;
    return os;
}

#endif
