// A record at the edge of memory handed to the store: the store reads one record
// of the caller's bytes and no more, so a record that ends readable memory is
// stored unchanged in every build.
// (Null records, types and tables out of range are the put and dump tests' cases;
// bad texts in the text setters and constructors and indices out of range the
// records tests'.)
#include <gtest/gtest.h>

#include <string>

#include "guardedText.h"
#include "scratchTables.h"
#include "tableModel.h"

namespace {

class storeArgumentTest : public scratchTest {};

// The store reads exactly one record of the caller's bytes, here the last bytes
// of a readable page, and writes them unchanged.
TEST_F(storeArgumentTest, recordAtTheEndOfReadableMemoryIsReadNoFurther)
{
    vpdDB db;
    for (const tableKind_t* kind : ALL_KINDS) {
        const loc_id_t where(1, 0, kind->type, 3, 2, 1);
        const bytes_t record = tableModel::filledRecord(*kind, where, 1);
        const guardedText guarded(std::string(record.begin(), record.end()));
        EXPECT_EQ(db.putVPD(where, guarded.get()), 0) << kind->name;
        EXPECT_EQ(scratch::readFile(kind->file), record) << kind->name;
    }
}

}  // namespace
