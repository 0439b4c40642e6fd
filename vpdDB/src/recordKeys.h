// The key fields of one record where it stands in a table's buffer: what a scan
// hands a look-up to compare before it takes the record. A view offers only the
// fields that lie within the record's leading KEY_BYTES, and each field is checked
// to lie there at compile time, so a look-up cannot compare a field that a scan
// has not read for it.
#ifndef RECORDKEYS_H
#define RECORDKEYS_H

#include <cstddef>
#include <cstring>

#include "bpaVPD.h"
#include "chassisVPD.h"
#include "locid.h"
#include "mtms.h"
#include "smaVPD.h"

// A copy of the field of the record at the offset, read from the record's bytes.
template <typename Record, typename Field, std::size_t OFFSET>
Field keyField(const char* record)
{
    static_assert(OFFSET + sizeof(Field) <= Record::KEY_BYTES, "a key field lies within the record's key bytes");
    Field field;
    std::memcpy(static_cast<void*>(&field), record + OFFSET, sizeof field);
    return field;
}

template <typename Record>
class recordKeys;

template <>
class recordKeys<smaVPD> {
public:
    explicit recordKeys(const char* record) : bytes(record) {}
    loc_id_t getLocid() const { return keyField<smaVPD, loc_id_t, offsetof(smaVPD, loc_id)>(bytes); }

private:
    const char* bytes;
};

template <>
class recordKeys<bpaVPD> {
public:
    explicit recordKeys(const char* record) : bytes(record) {}
    loc_id_t getLocid() const { return keyField<bpaVPD, loc_id_t, offsetof(bpaVPD, loc_id)>(bytes); }
    mtms getMtms() const { return keyField<bpaVPD, mtms, offsetof(bpaVPD, frame_mtms)>(bytes); }

private:
    const char* bytes;
};

template <>
class recordKeys<chassisVPD> {
public:
    explicit recordKeys(const char* record) : bytes(record) {}
    loc_id_t getLocid() const { return keyField<chassisVPD, loc_id_t, offsetof(chassisVPD, loc_id)>(bytes); }
    mtms getSWmtms() const { return keyField<chassisVPD, mtms, offsetof(chassisVPD, sw_mtms)>(bytes); }

private:
    const char* bytes;
};

typedef recordKeys<smaVPD> smaKeys;
typedef recordKeys<bpaVPD> bpaKeys;
typedef recordKeys<chassisVPD> chassisKeys;

#endif
