// Machine type-model and serial number of a CEC, frame or switch: 17 bytes on file.
#ifndef MTMS_H
#define MTMS_H

#include <cstddef>
#include <cstring>
#include <ostream>

#include "vpd_text.h"

class mtms {
public:
    // Every byte 0, terminator bytes included, so no undefined byte reaches a table file.
    mtms() { clear(); }
    mtms(const char* type_model, const char* serial)
    {
        setTM(type_model, TM_CAP);
        setSE(serial, SE_CAP);
    }
    // One text "TTTTMMMM*SSSSSSS", the form the printer writes: at most 8 characters,
    // a "*", at most 7 characters. It is read up to its first NUL and never past its
    // 16th byte, so a field copied out of a record without its NUL is safe to pass.
    // A text with no "*" among its first 9 characters is the type-model alone.
    mtms(const char* text)
    {
        clear();
        if (text == nullptr)
            return;
        std::size_t star = 0;
        while (star <= TM_CAP && text[star] != '\0' && text[star] != '*')
            ++star;
        if (star > TM_CAP || text[star] != '*') {
            setTM(text, TM_CAP);
            return;
        }
        setTM(text, static_cast<int>(star));
        setSE(text + star + 1, SE_CAP);
    }
    mtms(const mtms&) = default;

    // Bounded copy of both texts; the terminator bytes keep their values.
    // Returns nothing, as the classic interface declares it: code written for that
    // interface compiles and behaves alike against this one.
    void operator=(const mtms& other)
    {
        vpdText::boundedCopy(tm, other.tm, TM_CAP);
        vpdText::boundedCopy(se, other.se, SE_CAP);
    }

    // Equal when tm agrees over at most 8 bytes and se over at most 7, each up to a common NUL.
    bool operator==(const mtms& other) const
    {
        return vpdText::boundedEqual(tm, other.tm, TM_CAP) && vpdText::boundedEqual(se, other.se, SE_CAP);
    }
    bool operator!=(const mtms& other) const { return !(*this == other); }

    void setTM(const char* text, int length) { vpdText::setField(tm, sizeof tm, TM_CAP, text, length); }
    void setSE(const char* text, int length) { vpdText::setField(se, sizeof se, SE_CAP, text, length); }
    char* getTM() { return tm; }
    char* getSE() { return se; }
    const char* getTM() const { return tm; }
    const char* getSE() const { return se; }

    static constexpr std::size_t SIZE = 17;
    static constexpr std::size_t TM_CAP = 8, SE_CAP = 7;

    friend std::ostream& operator<<(std::ostream& os, const mtms& m);

private:
    void clear()
    {
        std::memset(tm, 0, sizeof tm);
        std::memset(se, 0, sizeof se);
    }

    static void layoutChecks()
    {
        static_assert(offsetof(mtms, tm) == 0, "tm");
        static_assert(offsetof(mtms, se) == 9, "se");
    }

    char tm[9];  // machine type and model
    char se[8];  // serial number
};

static_assert(sizeof(mtms) == mtms::SIZE, "a type-model-serial is 17 bytes on file");
static_assert(alignof(mtms) == 1, "a type-model-serial has no gaps");

// "type-model*serial", the printable prefix of each.
inline std::ostream& operator<<(std::ostream& os, const mtms& m)
{
    vpdText::print(os, m.tm, mtms::TM_CAP);
    os << '*';
    vpdText::print(os, m.se, mtms::SE_CAP);
    return os;
}

#endif
