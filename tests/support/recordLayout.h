// Where every field of the VPD records lies in a table file, written down by
// hand from the file format. Nothing here is taken from the record headers (no
// offsetof, no sizeof of a record type): a field that the library moved must
// show up as a difference in the tests, not agree with itself.
#ifndef RECORDLAYOUT_H
#define RECORDLAYOUT_H

#include <cstddef>
#include <vector>

namespace recordLayout {

struct range_t {
    std::size_t offset;
    std::size_t size;
};

const std::size_t LOC_ID_SIZE = 4;
const std::size_t INT_SIZE = 4;
const std::size_t TIMESTAMP_SIZE = 28;  // no terminator byte: 28 characters fill it
const std::size_t GAP_SIZE = 3;

// The text fields of fru_stanza and mtms: offset and character capacity; each
// field's terminator byte follows at offset + capacity.
const std::size_t FRU_SIZE = 104;
const range_t FRU_DS = {0, 30};
const range_t FRU_PN = {31, 12};
const range_t FRU_EC = {44, 12};
const range_t FRU_FN = {57, 12};
const range_t FRU_SN = {70, 12};
const range_t FRU_CC = {83, 4};
const range_t FRU_YL = {88, 15};
const range_t FRU_FIELDS[7] = {FRU_DS, FRU_PN, FRU_EC, FRU_FN, FRU_SN, FRU_CC, FRU_YL};

const std::size_t MTMS_SIZE = 17;
const range_t MTMS_TM = {0, 8};
const range_t MTMS_SE = {9, 7};

// Offsets of the members of each record.
namespace sma {
const std::size_t SIZE = 160;
const std::size_t LOC_ID = 0;
const std::size_t SMA_FRU = 4;
const std::size_t CEC_MTMS = 108;
const std::size_t GAP = 125;
const std::size_t NEIGHBOR_ID = 128;
const std::size_t TIMESTAMP = 132;
}  // namespace sma

namespace riser {
const std::size_t SIZE = 120;
const std::size_t NBR1 = 0;
const std::size_t PORT1 = 4;
const std::size_t NBR2 = 8;
const std::size_t PORT2 = 12;
const std::size_t RISER_FRU = 16;
}  // namespace riser

namespace chassis {
const std::size_t SIZE = 2284;
const std::size_t LOC_ID = 0;
const std::size_t SW_MTMS = 4;
const std::size_t SW_FRU = 21;
const std::size_t DCA1_FRU = 125;
const std::size_t DCA2_FRU = 229;
const std::size_t GAP = 333;
const std::size_t RISER = 336;  // 16 riser_vpd_t
const std::size_t RISERS = 16;
const std::size_t TIMESTAMP = 2256;

// Riser card i.
inline std::size_t riserAt(std::size_t i)
{
    return RISER + riser::SIZE * i;
}
}  // namespace chassis

namespace bpa {
const std::size_t SIZE = 1508;
const std::size_t LOC_ID = 0;
const std::size_t TIMESTAMP = 4;  // second, not last
const std::size_t FRAME_MTMS = 32;
const std::size_t BPC1_FRU = 49;
const std::size_t BPR1_FRU = 153;  // 3 fru_stanza each, from here on
const std::size_t BPD1_FRU = 465;
const std::size_t BPC2_FRU = 777;
const std::size_t BPR2_FRU = 881;
const std::size_t BPD2_FRU = 1193;
const std::size_t GAP = 1505;
const std::size_t UNITS = 3;  // BPRs and BPDs of each BPA

// Element i of the BPR or BPD array at offset array.
inline std::size_t unitAt(std::size_t array, std::size_t i)
{
    return array + FRU_SIZE * i;
}
}  // namespace bpa

// A record as its parts: byte ranges that an assignment copies whole
// (locations, ports, timestamps), the text fields that it copies bounded (size
// the character capacity), the fru_stanza and mtms members they belong to, and
// the gaps. The bytes in none of whole, texts and gaps are the terminator bytes.
struct layout_t {
    std::size_t size = 0;
    std::vector<range_t> whole;
    std::vector<range_t> texts;
    std::vector<std::size_t> stanzas;  // offsets of the fru_stanza members
    std::vector<std::size_t> mtmses;   // offsets of the mtms members
    std::vector<range_t> gaps;

    void addMtms(std::size_t base)
    {
        mtmses.push_back(base);
        texts.push_back({base + MTMS_TM.offset, MTMS_TM.size});
        texts.push_back({base + MTMS_SE.offset, MTMS_SE.size});
    }
    void addFru(std::size_t base)
    {
        stanzas.push_back(base);
        for (const range_t& f : FRU_FIELDS)
            texts.push_back({base + f.offset, f.size});
    }
    void addRiser(std::size_t base)
    {
        whole.push_back({base + riser::NBR1, riser::RISER_FRU});  // nbr1, port1, nbr2, port2
        addFru(base + riser::RISER_FRU);
    }
    // The terminator byte of every text field.
    std::vector<std::size_t> terminators() const
    {
        std::vector<std::size_t> at;
        for (const range_t& t : texts)
            at.push_back(t.offset + t.size);
        return at;
    }
};

inline const layout_t& mtmsLayout()
{
    static const layout_t l = [] {
        layout_t m;
        m.size = MTMS_SIZE;
        m.addMtms(0);
        return m;
    }();
    return l;
}

inline const layout_t& fruLayout()
{
    static const layout_t l = [] {
        layout_t f;
        f.size = FRU_SIZE;
        f.addFru(0);
        return f;
    }();
    return l;
}

inline const layout_t& riserLayout()
{
    static const layout_t l = [] {
        layout_t r;
        r.size = riser::SIZE;
        r.addRiser(0);
        return r;
    }();
    return l;
}

inline const layout_t& smaLayout()
{
    static const layout_t l = [] {
        layout_t s;
        s.size = sma::SIZE;
        s.whole.push_back({sma::LOC_ID, LOC_ID_SIZE});
        s.addFru(sma::SMA_FRU);
        s.addMtms(sma::CEC_MTMS);
        s.gaps.push_back({sma::GAP, GAP_SIZE});
        s.whole.push_back({sma::NEIGHBOR_ID, LOC_ID_SIZE});
        s.whole.push_back({sma::TIMESTAMP, TIMESTAMP_SIZE});
        return s;
    }();
    return l;
}

inline const layout_t& chassisLayout()
{
    static const layout_t l = [] {
        layout_t c;
        c.size = chassis::SIZE;
        c.whole.push_back({chassis::LOC_ID, LOC_ID_SIZE});
        c.addMtms(chassis::SW_MTMS);
        c.addFru(chassis::SW_FRU);
        c.addFru(chassis::DCA1_FRU);
        c.addFru(chassis::DCA2_FRU);
        c.gaps.push_back({chassis::GAP, GAP_SIZE});
        for (std::size_t i = 0; i < chassis::RISERS; ++i)
            c.addRiser(chassis::riserAt(i));
        c.whole.push_back({chassis::TIMESTAMP, TIMESTAMP_SIZE});
        return c;
    }();
    return l;
}

inline const layout_t& bpaLayout()
{
    static const layout_t l = [] {
        layout_t b;
        b.size = bpa::SIZE;
        b.whole.push_back({bpa::LOC_ID, LOC_ID_SIZE});
        b.whole.push_back({bpa::TIMESTAMP, TIMESTAMP_SIZE});
        b.addMtms(bpa::FRAME_MTMS);
        b.addFru(bpa::BPC1_FRU);
        for (std::size_t i = 0; i < bpa::UNITS; ++i)
            b.addFru(bpa::unitAt(bpa::BPR1_FRU, i));
        for (std::size_t i = 0; i < bpa::UNITS; ++i)
            b.addFru(bpa::unitAt(bpa::BPD1_FRU, i));
        b.addFru(bpa::BPC2_FRU);
        for (std::size_t i = 0; i < bpa::UNITS; ++i)
            b.addFru(bpa::unitAt(bpa::BPR2_FRU, i));
        for (std::size_t i = 0; i < bpa::UNITS; ++i)
            b.addFru(bpa::unitAt(bpa::BPD2_FRU, i));
        b.gaps.push_back({bpa::GAP, GAP_SIZE});
        return b;
    }();
    return l;
}

}  // namespace recordLayout

#endif
