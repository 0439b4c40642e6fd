// Location of one device in the switch fabric, packed into one 32-bit word.
// The word is stored little-endian in every table file; 4 bytes on file.
#ifndef LOCID_H
#define LOCID_H

#include <cstdint>
#include <ostream>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "table files hold the little-endian image of each record");

// The kinds of device a location can name; only SMA, BPA and CHASSIS have a table.
enum dev_type_t : int {
    NSB = 0,
    SMA = 1,
    ISB = 2,
    BPA = 3,
    DCA = 4,
    CHASSIS = 5,
    BOARD = 6,
    RISER = 7,
};

// The fields live at fixed bit positions of one word, from bit 0 up:
// chip (4 bits), uid = cage (8), frame (12), type (4), plane (1), network (3).
// They are packed with masks and shifts so that the layout does not depend on
// how a compiler allocates bit fields.
class loc_id_t {
public:
    loc_id_t() : word(0) {}
    loc_id_t(unsigned int value) : word(value) {}  // callers pass 0 for "no particular device"
    // Fields from the most significant down, the order of the text form.
    loc_id_t(unsigned int network, unsigned int plane, unsigned int type, unsigned int frame, unsigned int cage,
             unsigned int chip)
        : word(0)
    {
        setNetwork(network);
        setPlane(plane);
        setType(type);
        setFrame(frame);
        setCage(cage);
        setChip(chip);
    }

    // A value wider than its field is cut to the field's width; the other fields never change.
    void setChip(unsigned int v) { put(CHIP_SHIFT, CHIP_BITS, v); }
    void setCage(unsigned int v) { put(UID_SHIFT, UID_BITS, v); }
    void setFrame(unsigned int v) { put(FRAME_SHIFT, FRAME_BITS, v); }
    void setType(unsigned int v) { put(TYPE_SHIFT, TYPE_BITS, v); }
    void setPlane(unsigned int v) { put(PLANE_SHIFT, PLANE_BITS, v); }
    void setNetwork(unsigned int v) { put(NETWORK_SHIFT, NETWORK_BITS, v); }

    unsigned int getChip() const { return get(CHIP_SHIFT, CHIP_BITS); }
    unsigned int getCage() const { return get(UID_SHIFT, UID_BITS); }
    unsigned int getFrame() const { return get(FRAME_SHIFT, FRAME_BITS); }
    unsigned int getType() const { return get(TYPE_SHIFT, TYPE_BITS); }
    unsigned int getPlane() const { return get(PLANE_SHIFT, PLANE_BITS); }
    unsigned int getNetwork() const { return get(NETWORK_SHIFT, NETWORK_BITS); }

    // A location is valid when its type names a known kind of device.
    bool isValid() const { return getType() <= RISER; }
    unsigned int toInt() const { return word; }
    // The chip of an SMA location; the first form also sets it.
    unsigned char SMAchip(unsigned int chip)
    {
        setChip(chip);
        return SMAchip();
    }
    unsigned char SMAchip() const { return static_cast<unsigned char>(getChip()); }

    bool operator==(const loc_id_t& other) const { return word == other.word; }
    bool operator!=(const loc_id_t& other) const { return word != other.word; }

private:
    static constexpr unsigned int CHIP_SHIFT = 0, CHIP_BITS = 4;
    static constexpr unsigned int UID_SHIFT = 4, UID_BITS = 8;
    static constexpr unsigned int FRAME_SHIFT = 12, FRAME_BITS = 12;
    static constexpr unsigned int TYPE_SHIFT = 24, TYPE_BITS = 4;
    static constexpr unsigned int PLANE_SHIFT = 28, PLANE_BITS = 1;
    static constexpr unsigned int NETWORK_SHIFT = 29, NETWORK_BITS = 3;

    static constexpr std::uint32_t mask(unsigned int bits) { return (std::uint32_t(1) << bits) - 1; }
    unsigned int get(unsigned int shift, unsigned int bits) const { return (word >> shift) & mask(bits); }
    void put(unsigned int shift, unsigned int bits, unsigned int v)
    {
        word = (word & ~(mask(bits) << shift)) | ((v & mask(bits)) << shift);
    }

    std::uint32_t word;
};

static_assert(sizeof(loc_id_t) == 4, "a location is one 32-bit word on file");
static_assert(alignof(loc_id_t) == 4, "a location aligns the records to 4 bytes");

// " nwk 1 plane 0 type 5 frame 12 slot 3 chip 0 ": every field with its label, no end of line.
inline std::ostream& operator<<(std::ostream& os, const loc_id_t& id)
{
    os << " nwk " << id.getNetwork() << " plane " << id.getPlane() << " type " << id.getType() << " frame "
       << id.getFrame() << " slot " << id.getCage() << " chip " << id.getChip() << " ";
    return os;
}

#endif
