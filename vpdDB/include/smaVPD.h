// VPD of one SMA chip of a CEC: one record of the SMA table, 160 bytes on file.
#ifndef SMAVPD_H
#define SMAVPD_H

#include <cstddef>
#include <cstring>
#include <ostream>

#include "fru_stanza.h"
#include "locid.h"
#include "mtms.h"
#include "vpd_text.h"

class smaVPD {
public:
    // Zero locations, empty texts and timestamp; the gap is zeroed too, so that
    // no undefined byte is ever written to a table file.
    smaVPD() : gap{}, timestamp{} {}
    smaVPD(const smaVPD&) = default;  // every byte, gap included

    // Member by member; the texts by bounded copy, the gap is not written.
    smaVPD& operator=(const smaVPD& other)
    {
        loc_id = other.loc_id;
        sma_fru = other.sma_fru;
        cec_mtms = other.cec_mtms;
        neighbor_id = other.neighbor_id;
        std::memmove(timestamp, other.timestamp, sizeof timestamp);  // safe when other is *this
        return *this;
    }

    void setLocid(loc_id_t id) { loc_id = id; }
    void setNeighborid(loc_id_t id) { neighbor_id = id; }
    // At most 28 characters, up to a NUL; the rest of the field is NUL.
    void setTimestamp(const char* text)
    {
        vpdText::setField(timestamp, TIMESTAMP_SIZE, TIMESTAMP_SIZE, text, TIMESTAMP_SIZE);
    }
    void setCECmtms(const mtms& m) { cec_mtms = m; }
    void setSmafru(const fru_stanza& fru) { sma_fru = fru; }

    loc_id_t getLocid() const { return loc_id; }
    loc_id_t getNeighborid() const { return neighbor_id; }
    char* getTimestamp() { return timestamp; }
    const char* getTimestamp() const { return timestamp; }
    mtms getCECmtms() const { return cec_mtms; }
    fru_stanza getSmafru() const { return sma_fru; }

    static constexpr std::size_t SIZE = 160;
    static constexpr std::size_t TIMESTAMP_SIZE = 28;
    // The leading bytes that hold every field a look-up compares: the location.
    static constexpr std::size_t KEY_BYTES = 4;

    friend std::ostream& operator<<(std::ostream& os, const smaVPD& sma);
    // A table scan reads the key fields in place, through a view of them alone.
    template <typename Record>
    friend class recordKeys;

private:
    static void layoutChecks()
    {
        static_assert(offsetof(smaVPD, loc_id) == 0, "loc_id");
        static_assert(offsetof(smaVPD, sma_fru) == 4, "sma_fru");
        static_assert(offsetof(smaVPD, cec_mtms) == 108, "cec_mtms");
        static_assert(offsetof(smaVPD, gap) == 125, "gap");
        static_assert(offsetof(smaVPD, neighbor_id) == 128, "neighbor_id");
        static_assert(offsetof(smaVPD, timestamp) == 132, "timestamp");
        static_assert(offsetof(smaVPD, loc_id) + sizeof(loc_id_t) == KEY_BYTES, "key bytes");
    }

    loc_id_t loc_id;               // location of the SMA
    fru_stanza sma_fru;            // VPD of the SMA
    mtms cec_mtms;                 // type-model-serial of the CEC that holds it
    [[maybe_unused]] char gap[3];  // aligns neighbor_id; no meaning
    loc_id_t neighbor_id;          // location of the SMA's neighbour
    char timestamp[28];            // text, no terminator byte of its own
};

static_assert(sizeof(smaVPD) == smaVPD::SIZE, "an SMA record is 160 bytes on file");

inline std::ostream& operator<<(std::ostream& os, const smaVPD& sma)
{
    os << "location id: " << sma.loc_id << "\n";
    os << "sma fru:     " << sma.sma_fru << "\n";
    os << "CEC_mtms:    " << sma.cec_mtms << "\n";
    os << "neighbor_id: " << sma.neighbor_id << "\n";
    os << "timestamp: ";
    vpdText::print(os, sma.timestamp, smaVPD::TIMESTAMP_SIZE);
    os << std::endl;
    return os;
}

#endif
