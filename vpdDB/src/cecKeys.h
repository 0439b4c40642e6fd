// The CECs, by frame and cage, that one listing of the SMA table has met: a small
// open-addressing set of keys, so that each record costs one probe however many
// CECs the fabric has, instead of a walk along the whole list of locations.
#ifndef CECKEYS_H
#define CECKEYS_H

#include <cstdint>
#include <vector>

#include "locid.h"

class cecKeys {
public:
    cecKeys() : slots(FIRST_SLOTS, EMPTY), shift(32 - FIRST_BITS), used(0), lastKey(EMPTY) {}

    // Adds the CEC of the location; true when it was not in the set before.
    bool insert(loc_id_t id)
    {
        // The chips of one CEC mostly stand together in the table: the CEC of the
        // record before is in the set already and needs no probe.
        const std::uint32_t key = keyOf(id);
        if (key == lastKey)
            return false;
        lastKey = key;
        if (2 * (used + 1) > slots.size())
            grow();
        return place(key);
    }

private:
    static constexpr std::uint32_t EMPTY = 0;
    static constexpr unsigned int FIRST_BITS = 10;
    static constexpr std::size_t FIRST_SLOTS = std::size_t(1) << FIRST_BITS;

    // Frame (12 bits) and cage (8 bits), plus one so that no key is EMPTY.
    static std::uint32_t keyOf(loc_id_t id) { return ((id.getFrame() << 8) | id.getCage()) + 1; }

    // Multiplicative hashing: the top bits of the product spread frames and cages alike.
    std::size_t slotOf(std::uint32_t key) const { return (key * 2654435761u) >> shift; }

    bool place(std::uint32_t key)
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
            if (slots[i] == key)
                return false;
            if (slots[i] == EMPTY) {
                slots[i] = key;
                ++used;
                return true;
            }
        }
    }

    void grow()
    {
        std::vector<std::uint32_t> old(slots.size() * 2, EMPTY);
        old.swap(slots);
        --shift;
        used = 0;
        for (const std::uint32_t key : old)
            if (key != EMPTY)
                place(key);
    }

    std::vector<std::uint32_t> slots;
    unsigned int shift;  // 32 less the number of bits of a slot index
    std::size_t used;
    std::uint32_t lastKey;  // the key inserted last, EMPTY before the first
};

#endif
