// Vital product data of one field-replaceable unit: seven fixed-width text fields, 104 bytes on file.
#ifndef FRU_STANZA_H
#define FRU_STANZA_H

#include <cstddef>
#include <cstring>
#include <ostream>

#include "vpd_text.h"

class fru_stanza {
public:
    // Every byte 0, terminator bytes included.
    fru_stanza()
    {
        std::memset(ds, 0, sizeof ds);
        std::memset(pn, 0, sizeof pn);
        std::memset(ec, 0, sizeof ec);
        std::memset(fn, 0, sizeof fn);
        std::memset(sn, 0, sizeof sn);
        std::memset(cc, 0, sizeof cc);
        std::memset(yl, 0, sizeof yl);
    }
    // Each text is cut at its field's capacity; a null text leaves its field empty.
    fru_stanza(const char* ds_text, const char* pn_text, const char* ec_text, const char* fn_text, const char* sn_text,
               const char* cc_text, const char* yl_text)
    {
        setDS(ds_text, DS_CAP);
        setPN(pn_text, PN_CAP);
        setEC(ec_text, EC_CAP);
        setFN(fn_text, FN_CAP);
        setSN(sn_text, SN_CAP);
        setCC(cc_text, CC_CAP);
        setYL(yl_text, YL_CAP);
    }
    // A byte copy, so a record copied into a list keeps every byte read from its file.
    fru_stanza(const fru_stanza&) = default;

    // Bounded copy of the seven texts; the terminator bytes keep their values.
    // Returns nothing, as the classic interface declares it: code written for that
    // interface compiles and behaves alike against this one.
    void operator=(const fru_stanza& other)
    {
        vpdText::boundedCopy(ds, other.ds, DS_CAP);
        vpdText::boundedCopy(pn, other.pn, PN_CAP);
        vpdText::boundedCopy(ec, other.ec, EC_CAP);
        vpdText::boundedCopy(fn, other.fn, FN_CAP);
        vpdText::boundedCopy(sn, other.sn, SN_CAP);
        vpdText::boundedCopy(cc, other.cc, CC_CAP);
        vpdText::boundedCopy(yl, other.yl, YL_CAP);
    }

    // A setter takes at most length bytes of text, up to a NUL and at most the field's capacity.
    void setDS(const char* text, int length) { vpdText::setField(ds, sizeof ds, DS_CAP, text, length); }
    void setPN(const char* text, int length) { vpdText::setField(pn, sizeof pn, PN_CAP, text, length); }
    void setEC(const char* text, int length) { vpdText::setField(ec, sizeof ec, EC_CAP, text, length); }
    void setFN(const char* text, int length) { vpdText::setField(fn, sizeof fn, FN_CAP, text, length); }
    void setSN(const char* text, int length) { vpdText::setField(sn, sizeof sn, SN_CAP, text, length); }
    void setCC(const char* text, int length) { vpdText::setField(cc, sizeof cc, CC_CAP, text, length); }
    void setYL(const char* text, int length) { vpdText::setField(yl, sizeof yl, YL_CAP, text, length); }

    // The field's first byte; its text is read in place and may fill the whole capacity without a NUL.
    char* getDS() { return ds; }
    char* getPN() { return pn; }
    char* getEC() { return ec; }
    char* getFN() { return fn; }
    char* getSN() { return sn; }
    char* getCC() { return cc; }
    char* getYL() { return yl; }
    const char* getDS() const { return ds; }
    const char* getPN() const { return pn; }
    const char* getEC() const { return ec; }
    const char* getFN() const { return fn; }
    const char* getSN() const { return sn; }
    const char* getCC() const { return cc; }
    const char* getYL() const { return yl; }

    static constexpr std::size_t SIZE = 104;
    static constexpr std::size_t DS_CAP = 30, PN_CAP = 12, EC_CAP = 12, FN_CAP = 12, SN_CAP = 12, CC_CAP = 4,
                                 YL_CAP = 15;

    friend std::ostream& operator<<(std::ostream& os, const fru_stanza& fru);

private:
    // The byte layout is the table-file format.
    static void layoutChecks()
    {
        static_assert(offsetof(fru_stanza, ds) == 0, "ds");
        static_assert(offsetof(fru_stanza, pn) == 31, "pn");
        static_assert(offsetof(fru_stanza, ec) == 44, "ec");
        static_assert(offsetof(fru_stanza, fn) == 57, "fn");
        static_assert(offsetof(fru_stanza, sn) == 70, "sn");
        static_assert(offsetof(fru_stanza, cc) == 83, "cc");
        static_assert(offsetof(fru_stanza, yl) == 88, "yl");
    }

    char ds[31];  // description
    char pn[13];  // part number
    char ec[13];  // engineering change level
    char fn[13];  // FRU number
    char sn[13];  // serial number
    char cc[5];   // card id
    char yl[16];  // manufacturing location and date
};

static_assert(sizeof(fru_stanza) == fru_stanza::SIZE, "a FRU stanza is 104 bytes on file");
static_assert(alignof(fru_stanza) == 1, "a FRU stanza has no gaps");

// The seven printable prefixes, one blank between two fields.
inline std::ostream& operator<<(std::ostream& os, const fru_stanza& fru)
{
    vpdText::print(os, fru.ds, fru_stanza::DS_CAP);
    os << ' ';
    vpdText::print(os, fru.pn, fru_stanza::PN_CAP);
    os << ' ';
    vpdText::print(os, fru.ec, fru_stanza::EC_CAP);
    os << ' ';
    vpdText::print(os, fru.fn, fru_stanza::FN_CAP);
    os << ' ';
    vpdText::print(os, fru.sn, fru_stanza::SN_CAP);
    os << ' ';
    vpdText::print(os, fru.cc, fru_stanza::CC_CAP);
    os << ' ';
    vpdText::print(os, fru.yl, fru_stanza::YL_CAP);
    return os;
}

#endif
