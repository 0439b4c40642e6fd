// VPD of the two BPAs of one frame: one record of the BPA table, 1508 bytes on file.
#ifndef BPAVPD_H
#define BPAVPD_H

#include <cstddef>
#include <cstring>
#include <ostream>

#include "fru_stanza.h"
#include "locid.h"
#include "mtms.h"
#include "vpd_text.h"

class bpaVPD {
public:
    static constexpr int UNITS = 3;  // BPRs, and BPDs, of one BPA

    // Zero location, empty texts and timestamp; the gap is zeroed too, so that
    // no undefined byte is ever written to a table file.
    bpaVPD() : timestamp{}, gap{} {}
    bpaVPD(const bpaVPD&) = default;  // every byte, gap included
    ~bpaVPD() {}

    // Member by member; the texts by bounded copy, the gap is not written.
    bpaVPD& operator=(const bpaVPD& other)
    {
        loc_id = other.loc_id;
        std::memmove(timestamp, other.timestamp, sizeof timestamp);  // safe when other is *this
        frame_mtms = other.frame_mtms;
        bpc1_fru = other.bpc1_fru;
        for (int i = 0; i < UNITS; ++i)
            bpr1_fru[i] = other.bpr1_fru[i];
        for (int i = 0; i < UNITS; ++i)
            bpd1_fru[i] = other.bpd1_fru[i];
        bpc2_fru = other.bpc2_fru;
        for (int i = 0; i < UNITS; ++i)
            bpr2_fru[i] = other.bpr2_fru[i];
        for (int i = 0; i < UNITS; ++i)
            bpd2_fru[i] = other.bpd2_fru[i];
        return *this;
    }

    void setLocid(loc_id_t id) { loc_id = id; }
    // At most 28 characters, up to a NUL; the rest of the field is NUL.
    void setTimestamp(const char* text)
    {
        vpdText::setField(timestamp, TIMESTAMP_SIZE, TIMESTAMP_SIZE, text, TIMESTAMP_SIZE);
    }
    void setMtms(const mtms& m) { frame_mtms = m; }
    void setBpc1(const fru_stanza& fru) { bpc1_fru = fru; }
    void setBpc2(const fru_stanza& fru) { bpc2_fru = fru; }
    // An index outside 0 to 2 changes nothing.
    void setBpr1(const fru_stanza& fru, int i) { setUnit(bpr1_fru, fru, i); }
    void setBpd1(const fru_stanza& fru, int i) { setUnit(bpd1_fru, fru, i); }
    void setBpr2(const fru_stanza& fru, int i) { setUnit(bpr2_fru, fru, i); }
    void setBpd2(const fru_stanza& fru, int i) { setUnit(bpd2_fru, fru, i); }

    loc_id_t getLocid() const { return loc_id; }
    char* getTimestamp() { return timestamp; }
    const char* getTimestamp() const { return timestamp; }
    mtms getMtms() const { return frame_mtms; }
    fru_stanza getBpc1() const { return bpc1_fru; }
    fru_stanza getBpc2() const { return bpc2_fru; }
    // An index outside 0 to 2 gives an empty stanza.
    fru_stanza getBpr1(int i) const { return getUnit(bpr1_fru, i); }
    fru_stanza getBpd1(int i) const { return getUnit(bpd1_fru, i); }
    fru_stanza getBpr2(int i) const { return getUnit(bpr2_fru, i); }
    fru_stanza getBpd2(int i) const { return getUnit(bpd2_fru, i); }

    static constexpr std::size_t SIZE = 1508;
    static constexpr std::size_t TIMESTAMP_SIZE = 28;
    // The leading bytes that hold every field a look-up compares: the location and the frame mtms.
    static constexpr std::size_t KEY_BYTES = 49;

    friend std::ostream& operator<<(std::ostream& os, const bpaVPD& bpa);
    // A table scan reads the key fields in place, through a view of them alone.
    template <typename Record>
    friend class recordKeys;

private:
    static bool isUnit(int i) { return i >= 0 && i < UNITS; }
    static void setUnit(fru_stanza (&units)[UNITS], const fru_stanza& fru, int i)
    {
        if (isUnit(i))
            units[i] = fru;
    }
    static fru_stanza getUnit(const fru_stanza (&units)[UNITS], int i) { return isUnit(i) ? units[i] : fru_stanza(); }

    static void layoutChecks()
    {
        static_assert(offsetof(bpaVPD, loc_id) == 0, "loc_id");
        static_assert(offsetof(bpaVPD, timestamp) == 4, "timestamp");
        static_assert(offsetof(bpaVPD, frame_mtms) == 32, "frame_mtms");
        static_assert(offsetof(bpaVPD, bpc1_fru) == 49, "bpc1_fru");
        static_assert(offsetof(bpaVPD, bpr1_fru) == 153, "bpr1_fru");
        static_assert(offsetof(bpaVPD, bpd1_fru) == 465, "bpd1_fru");
        static_assert(offsetof(bpaVPD, bpc2_fru) == 777, "bpc2_fru");
        static_assert(offsetof(bpaVPD, bpr2_fru) == 881, "bpr2_fru");
        static_assert(offsetof(bpaVPD, bpd2_fru) == 1193, "bpd2_fru");
        static_assert(offsetof(bpaVPD, gap) == 1505, "gap");
        static_assert(offsetof(bpaVPD, frame_mtms) + sizeof(mtms) == KEY_BYTES, "key bytes");
    }

    loc_id_t loc_id;               // location of the BPA
    char timestamp[28];            // text, no terminator byte of its own; second, not last
    mtms frame_mtms;               // type-model-serial of the frame
    fru_stanza bpc1_fru;           // BPC of BPA 1
    fru_stanza bpr1_fru[UNITS];    // BPRs of BPA 1
    fru_stanza bpd1_fru[UNITS];    // BPDs of BPA 1
    fru_stanza bpc2_fru;           // BPC of BPA 2
    fru_stanza bpr2_fru[UNITS];    // BPRs of BPA 2
    fru_stanza bpd2_fru[UNITS];    // BPDs of BPA 2
    [[maybe_unused]] char gap[3];  // rounds the record to 4 bytes; no meaning
};

static_assert(sizeof(bpaVPD) == bpaVPD::SIZE, "a BPA record is 1508 bytes on file");

// The two groups differ in their separators ("bpa1: " is followed by a blank, and
// its BPC label is one blank longer); readers of the dump rely on the exact text.
inline std::ostream& operator<<(std::ostream& os, const bpaVPD& bpa)
{
    os << "location id:   " << bpa.loc_id << "\n";
    os << "frame mtms:    " << bpa.frame_mtms << "\n";
    os << "bpa1: "
       << " \n";
    os << "bpc fru:       " << bpa.bpc1_fru << "\n";
    for (const fru_stanza& fru : bpa.bpr1_fru)
        os << "bpr fru:       " << fru << " \n";
    for (const fru_stanza& fru : bpa.bpd1_fru)
        os << "bpd fru:       " << fru << " \n";
    os << "bpa2: "
       << "\n";
    os << "bpc fru:      " << bpa.bpc2_fru << "\n";
    for (const fru_stanza& fru : bpa.bpr2_fru)
        os << "bpr fru:       " << fru << " \n";
    for (const fru_stanza& fru : bpa.bpd2_fru)
        os << "bpd fru:       " << fru << " \n";
    vpdText::print(os, bpa.timestamp, bpaVPD::TIMESTAMP_SIZE);
    os << std::endl;
    return os;
}

#endif
