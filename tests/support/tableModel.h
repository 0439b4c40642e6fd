// The reliability tests' own view of the three tables: record sizes and key
// fields read straight from the bytes of a file, filled records that tell every
// store apart, and a check that every query and the dump agree with the whole
// records of a file. The model reads bytes at fixed offsets and shares no code
// with the store, so the two cannot agree on a fault.
#ifndef TABLEMODEL_H
#define TABLEMODEL_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scratchTables.h"
#include "tableKinds.h"
#include "vpdDB.h"

// How a test parameter of a table shows in test output.
inline void PrintTo(const tableKind_t* kind, std::ostream* os)
{
    *os << kind->name << " table";
}

namespace tableModel {

// The little-endian 32-bit word at byte at.
std::uint32_t wordAt(const bytes_t& bytes, std::size_t at);
inline unsigned int chipOf(std::uint32_t word)
{
    return word & 0xFu;
}
inline unsigned int cageOf(std::uint32_t word)
{
    return (word >> 4) & 0xFFu;
}
inline unsigned int frameOf(std::uint32_t word)
{
    return (word >> 12) & 0xFFFu;
}
inline unsigned int networkOf(std::uint32_t word)
{
    return word >> 29;
}
// The fields that make two locations one record of the table.
std::uint32_t keyOf(const tableKind_t& kind, std::uint32_t word);

// The whole records of a table file, in file order; a trailing partial record is none.
std::vector<bytes_t> wholeRecords(const tableKind_t& kind, const bytes_t& file);

// A record of the kind at the location whose texts, neighbours, ports and
// timestamp all carry seq, so that every store leaves bytes of its own. Built with
// the record types' setters, so every byte of it is defined.
bytes_t filledRecord(const tableKind_t& kind, loc_id_t where, unsigned int seq);

// putVPD of raw record bytes.
int store(vpdDB& db, loc_id_t where, const bytes_t& record);

// Standard output of showVPD, caught.
std::string dump(vpdDB& db, table_t table);

// Runs every query of the kind's table with keys taken from the file's records
// (and keys that no record can have), and the dump, and expects each result to be
// what the whole records of file give. Returns the number of queries run.
int expectQueriesMatchFile(vpdDB& db, const tableKind_t& kind, const bytes_t& file);

}  // namespace tableModel

#endif
