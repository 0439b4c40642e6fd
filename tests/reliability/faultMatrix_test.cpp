// Every operation of the store with its n-th system call on a table failing, for
// n = 1, 2, ... until the operation makes no n-th call, in four modes: EIO, ENOSPC,
// EINTR and a short count (a read or write that moves half of its bytes).
//
// - EINTR and short counts change nothing: the result, what is delivered, the
//   reports and every file are those of the run without a fault.
// - EIO and ENOSPC give the defined failure. A constructor throws after one report
//   "Failed to open the ..." and every stored byte is still in its table or its
//   ".old" file. putVPD returns -1 after one report "Failed to read the ..." or
//   "Failed to write to the ...", and no file changes: a read that fails in the
//   middle of the table stores nothing. A query or a dump whose read fails ends
//   its scan there, and answers exactly as it would on the table cut at that byte.
// - Afterwards the same store, or a new one for a constructor, works as before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scratchTables.h"
#include "tableFaults.h"
#include "tableModel.h"

namespace {

// ---- The fixture: three small tables, each read in more than one call ----------

// 60 SMA records and 80 stray bytes, 6 BPA and 4 switch chassis records: every
// table is larger than the stream's first read, so a scan reads it in three calls.
unsigned int fixtureRecords(const tableKind_t& kind)
{
    return kind.type == SMA ? 60 : kind.type == BPA ? 6 : 4;
}

loc_id_t fixtureLocation(const tableKind_t& kind, unsigned int i)
{
    if (kind.type == SMA)
        return loc_id_t(i % 4, 0, SMA, 1 + i / 32, (i / 8) % 4, i % 8);
    if (kind.type == BPA)
        return loc_id_t(i % 2, 0, BPA, 1 + i / 3, i % 3, 0);
    return loc_id_t(i % 2, 0, CHASSIS, 1 + i / 2, i % 2, 0);
}

bytes_t fixtureRecord(const tableKind_t& kind, unsigned int i)
{
    return tableModel::filledRecord(kind, fixtureLocation(kind, i), 100 * kind.type + i);
}

bytes_t fixtureTable(const tableKind_t& kind)
{
    std::vector<bytes_t> records;
    for (unsigned int i = 0; i < fixtureRecords(kind); ++i)
        records.push_back(fixtureRecord(kind, i));
    if (kind.type == SMA)
        records.emplace_back(80, 0x5A);
    return scratch::concat(records);
}

// The generation before, which a fresh store replaces.
bytes_t olderGeneration(const tableKind_t& kind)
{
    return tableModel::filledRecord(kind, fixtureLocation(kind, 0), 900 + kind.type);
}

std::string oldName(const tableKind_t& kind)
{
    return std::string(kind.file) + ".old";
}

// Writes the fixture over the table files, in place, so that a store that has them
// open reads the new bytes.
void layFixture()
{
    for (const tableKind_t* kind : ALL_KINDS) {
        scratch::writeFile(kind->file, fixtureTable(*kind));
        scratch::writeFile(oldName(*kind), olderGeneration(*kind));
    }
}

// The six files of the data directory; a missing one maps to "missing".
typedef std::map<std::string, std::string> files_t;

files_t snapshot()
{
    files_t files;
    for (const tableKind_t* kind : ALL_KINDS) {
        for (const std::string& name : {std::string(kind->file), oldName(*kind)}) {
            if (!scratch::exists(name)) {
                files[name] = "missing";
                continue;
            }
            const bytes_t bytes = scratch::readFile(name);
            files[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return files;
}

// The names of the files whose bytes differ, or "" when all six are alike.
std::string differingFiles(const files_t& got, const files_t& expected)
{
    std::string names;
    for (const auto& file : expected)
        if (got.at(file.first) != file.second)
            names += " " + file.first;
    return names;
}

// ---- Operations and what they give -----------------------------------------------

struct outcome_t {
    bool threw = false;
    int result = 0;
    std::string delivered;  // the bytes of every record, list element or text handed back
    std::vector<std::string> reports;
};

bool operator==(const outcome_t& a, const outcome_t& b)
{
    return a.threw == b.threw && a.result == b.result && a.delivered == b.delivered && a.reports == b.reports;
}

void PrintTo(const outcome_t& o, std::ostream* os)
{
    *os << (o.threw ? "threw" : "returned " + std::to_string(o.result)) << ", " << o.delivered.size()
        << " bytes delivered, reports:";
    for (const std::string& r : o.reports)
        *os << " [" << r << "]";
}

std::string reportText(const recordedReport& r)
{
    return std::to_string(r.level) + " " + r.entity + " " + std::to_string(r.location) + " " + r.message;
}

template <typename T>
void append(std::string& delivered, const T& value)
{
    const bytes_t bytes = scratch::bytesOf(value);
    delivered.append(bytes.begin(), bytes.end());
}

template <typename T>
void appendAll(std::string& delivered, const std::list<T>& list)
{
    for (const T& value : list)
        append(delivered, value);
}

// A record that a single-record query assigns to: its bytes show whether it was touched.
template <typename Record>
Record untouched()
{
    Record r;
    std::memset(static_cast<void*>(&r), 0xAB, sizeof r);
    return r;
}

mtms mtmsOf(const tableKind_t& kind, unsigned int i)
{
    const bytes_t record = fixtureRecord(kind, i);
    mtms key;
    std::memcpy(static_cast<void*>(&key), record.data() + kind.mtmsAt, sizeof key);
    return key;
}

enum storeKind_t { FRESH_CONSTRUCTOR, READ_ONLY_CONSTRUCTOR, WRITING_STORE, READING_STORE };

struct operation_t {
    std::string name;
    storeKind_t store;
    const tableKind_t* kind;                       // the table it works on; null for a constructor
    std::function<int(vpdDB&, std::string&)> run;  // for the operations on a store
};

void PrintTo(const operation_t& op, std::ostream* os)
{
    *os << op.name;
}

operation_t storeOperation(const tableKind_t& kind, bool replace)
{
    const unsigned int last = fixtureRecords(kind) - 1;
    const loc_id_t where = replace ? fixtureLocation(kind, last) : loc_id_t(3, 1, kind.type, 9, 9, 9);
    const bytes_t record = tableModel::filledRecord(kind, where, 5000 + kind.type);
    return {std::string("putVPD_") + (replace ? "replace_" : "append_") + kind.name, WRITING_STORE, &kind,
            [where, record](vpdDB& db, std::string&) { return tableModel::store(db, where, record); }};
}

operation_t dumpOperation(const tableKind_t& kind)
{
    return {std::string("showVPD_") + kind.name, READING_STORE, &kind, [&kind](vpdDB& db, std::string& delivered) {
                delivered = tableModel::dump(db, kind.table);
                return 0;
            }};
}

std::vector<operation_t> operations()
{
    const loc_id_t lastCEC = fixtureLocation(SMA_KIND, fixtureRecords(SMA_KIND) - 1);
    const loc_id_t lastBPA = fixtureLocation(BPA_KIND, fixtureRecords(BPA_KIND) - 1);
    const loc_id_t lastSwitch = fixtureLocation(CHASSIS_KIND, fixtureRecords(CHASSIS_KIND) - 1);
    const mtms lastBPAmtms = mtmsOf(BPA_KIND, fixtureRecords(BPA_KIND) - 1);
    const mtms lastSwitchMtms = mtmsOf(CHASSIS_KIND, fixtureRecords(CHASSIS_KIND) - 1);
    std::vector<operation_t> ops = {
        {"freshStore", FRESH_CONSTRUCTOR, nullptr, nullptr},
        {"readOnlyStore", READ_ONLY_CONSTRUCTOR, nullptr, nullptr},
        storeOperation(SMA_KIND, true),
        storeOperation(SMA_KIND, false),
        storeOperation(BPA_KIND, true),
        storeOperation(BPA_KIND, false),
        storeOperation(CHASSIS_KIND, true),
        storeOperation(CHASSIS_KIND, false),
        {"getCECmtms", READING_STORE, &SMA_KIND,
         [](vpdDB& db, std::string& delivered) {
             std::list<loc_id_t> ids(1, fixtureLocation(SMA_KIND, 8));
             std::list<mtms> serials;
             const int rc = db.getCECmtms(ids, serials);
             appendAll(delivered, ids);
             appendAll(delivered, serials);
             return rc;
         }},
        {"getSMAvpd", READING_STORE, &SMA_KIND,
         [lastCEC](vpdDB& db, std::string& delivered) {
             std::list<smaVPD> found;
             const int rc = db.getSMAvpd(lastCEC.getFrame(), lastCEC.getCage(), 1, found);
             appendAll(delivered, found);
             return rc;
         }},
        {"getCECtimestamp", READING_STORE, &SMA_KIND,
         [](vpdDB& db, std::string&) {
             time_t when = 0;
             return db.getCECtimestamp(when);
         }},
        {"getBPAvpdNW", READING_STORE, &BPA_KIND,
         [](vpdDB& db, std::string& delivered) {
             std::list<bpaVPD> found;
             const int rc = db.getBPAvpdNW(1, found);
             appendAll(delivered, found);
             return rc;
         }},
        {"getBPAvpd_frameCage", READING_STORE, &BPA_KIND,
         [lastBPA](vpdDB& db, std::string& delivered) {
             bpaVPD found = untouched<bpaVPD>();
             const int rc = db.getBPAvpd(lastBPA.getFrame(), lastBPA.getCage(), found);
             append(delivered, found);
             return rc;
         }},
        {"getBPAvpd_mtms", READING_STORE, &BPA_KIND,
         [lastBPAmtms](vpdDB& db, std::string& delivered) {
             bpaVPD found = untouched<bpaVPD>();
             const int rc = db.getBPAvpd(lastBPAmtms, found);
             append(delivered, found);
             return rc;
         }},
        {"getSwitchvpd_frameCage", READING_STORE, &CHASSIS_KIND,
         [lastSwitch](vpdDB& db, std::string& delivered) {
             chassisVPD found = untouched<chassisVPD>();
             const int rc = db.getSwitchvpd(lastSwitch.getFrame(), lastSwitch.getCage(), found);
             append(delivered, found);
             return rc;
         }},
        {"getSwitchvpd_frame", READING_STORE, &CHASSIS_KIND,
         [lastSwitch](vpdDB& db, std::string& delivered) {
             std::list<chassisVPD> found;
             const int rc = db.getSwitchvpd(lastSwitch.getFrame(), found);
             appendAll(delivered, found);
             return rc;
         }},
        {"getSwitchvpdNW", READING_STORE, &CHASSIS_KIND,
         [](vpdDB& db, std::string& delivered) {
             std::list<chassisVPD> found;
             const int rc = db.getSwitchvpdNW(1, found);
             appendAll(delivered, found);
             return rc;
         }},
        {"getSwitchvpd_mtms", READING_STORE, &CHASSIS_KIND,
         [lastSwitchMtms](vpdDB& db, std::string& delivered) {
             chassisVPD found = untouched<chassisVPD>();
             const int rc = db.getSwitchvpd(lastSwitchMtms, found);
             append(delivered, found);
             return rc;
         }},
        {"getSwitchmtms", READING_STORE, &CHASSIS_KIND,
         [lastSwitch](vpdDB& db, std::string& delivered) {
             std::list<mtms> found;
             const int rc = db.getSwitchmtms(lastSwitch.getFrame(), found);
             appendAll(delivered, found);
             return rc;
         }},
        dumpOperation(SMA_KIND),
        dumpOperation(BPA_KIND),
        dumpOperation(CHASSIS_KIND),
    };
    return ops;
}

std::string streamOfPath(const std::string& path)
{
    for (const tableKind_t* kind : ALL_KINDS) {
        const std::string file = std::string("/") + kind->file;
        if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0)
            return kind->stream;
    }
    return "no table: " + path;
}

// ---- The matrix --------------------------------------------------------------------

class faultMatrixTest : public scratchTest, public ::testing::WithParamInterface<operation_t> {
protected:
    // Lays out the data directory and opens the store that the operation runs on.
    void prepare()
    {
        db.reset();
        scratch::resetDataDir();
        const storeKind_t store = GetParam().store;
        if (store == WRITING_STORE)
            db.reset(new vpdDB());  // its empty tables then take the fixture's bytes
        layFixture();
        if (store == READING_STORE)
            db.reset(new vpdDB(0));
        trace.clear();
    }

    outcome_t run()
    {
        outcome_t outcome;
        const operation_t& op = GetParam();
        try {
            if (op.store == FRESH_CONSTRUCTOR)
                db.reset(new vpdDB());
            else if (op.store == READ_ONLY_CONSTRUCTOR)
                db.reset(new vpdDB(0));
            else
                outcome.result = op.run(*db, outcome.delivered);
        } catch (int thrown) {
            outcome.threw = true;
            outcome.result = thrown;
        }
        for (const recordedReport& r : trace.reports())
            outcome.reports.push_back(reportText(r));
        trace.clear();
        return outcome;
    }

    // What a query or the dump gives on a read-only store of its own over the table
    // cut at byte cutAt. The table is cut and restored in place, so the store under
    // test keeps reading the fixture afterwards.
    outcome_t onTableCutAt(std::size_t cutAt)
    {
        const tableKind_t& kind = *GetParam().kind;
        bytes_t cut = fixtureTable(kind);
        cut.resize(cutAt);
        scratch::writeFile(kind.file, cut);
        std::unique_ptr<vpdDB> own(new vpdDB(0));
        trace.clear();
        outcome_t outcome;
        outcome.result = GetParam().run(*own, outcome.delivered);
        for (const recordedReport& r : trace.reports())
            outcome.reports.push_back(reportText(r));
        trace.clear();
        scratch::writeFile(kind.file, fixtureTable(kind));
        return outcome;
    }

    void expectDefinedFailure(const outcome_t& got, const tableFaults& faults, const files_t& before)
    {
        const operation_t& op = GetParam();
        const files_t after = snapshot();
        if (op.store == FRESH_CONSTRUCTOR || op.store == READ_ONLY_CONSTRUCTOR) {
            outcome_t expected;
            expected.threw = true;
            expected.result = 1;
            expected.reports = {"64 vpdDB 0 Failed to open the " + streamOfPath(faults.hitPath())};
            EXPECT_EQ(got, expected);
            // Every stored byte is in its table, or in its ".old" file after a move.
            for (const tableKind_t* kind : ALL_KINDS) {
                const std::string stored = before.at(kind->file);
                const bool kept = after.at(kind->file) == stored;
                const bool moved = op.store == FRESH_CONSTRUCTOR && after.at(oldName(*kind)) == stored;
                EXPECT_TRUE(kept || moved) << "the " << kind->name << " table was lost";
            }
            if (op.store == READ_ONLY_CONSTRUCTOR) {
                EXPECT_EQ(differingFiles(after, before), "");
            }
            return;
        }
        if (op.store == WRITING_STORE) {
            ASSERT_NE(faults.hitCall(), CALL_OPEN);
            const std::string what = faults.hitCall() == CALL_READ ? "Failed to read the " : "Failed to write to the ";
            outcome_t expected;
            expected.result = -1;
            const loc_id_t where = op.name.find("replace") != std::string::npos
                                       ? fixtureLocation(*op.kind, fixtureRecords(*op.kind) - 1)
                                       : loc_id_t(3, 1, op.kind->type, 9, 9, 9);
            expected.reports = {"64 putVPD " + std::to_string(where.toInt()) + " " + what + op.kind->stream};
            EXPECT_EQ(got, expected);
            EXPECT_EQ(differingFiles(after, before), "") << "a failed store changed a file";
            return;
        }
        ASSERT_EQ(faults.hitCall(), CALL_READ);
        EXPECT_EQ(differingFiles(after, before), "") << "a query changed a file";
        const std::size_t cutAt = static_cast<std::size_t>(faults.hitOffset());
        EXPECT_EQ(got, onTableCutAt(cutAt))
            << "the scan that failed at byte " << cutAt << " did not end as at the end of the table";
    }

    // The store, or a new one after a constructor, works as it does without faults.
    void expectUsableAfterwards(const outcome_t& reference, const files_t& referenceFiles)
    {
        const operation_t& op = GetParam();
        if (op.store == FRESH_CONSTRUCTOR || op.store == READ_ONLY_CONSTRUCTOR) {
            const outcome_t again = run();
            EXPECT_FALSE(again.threw) << "no store could be made after the fault";
            return;
        }
        EXPECT_EQ(run(), reference) << "the store does not work as before after the fault";
        EXPECT_EQ(differingFiles(snapshot(), referenceFiles), "");
    }

    std::unique_ptr<vpdDB> db;
};

TEST_P(faultMatrixTest, everyFailingCallGivesTheFaultFreeOrTheDefinedFailureResult)
{
    prepare();
    const files_t before = snapshot();
    outcome_t reference;
    int referenceCalls;
    {
        const tableFaults counting;
        reference = run();
        referenceCalls = counting.calls();
    }
    const files_t referenceFiles = snapshot();
    ASSERT_FALSE(reference.threw);
    ASSERT_EQ(reference.result, 0);

    int runs = 0;
    for (const faultMode_t mode : {FAULT_EIO, FAULT_ENOSPC, FAULT_EINTR, FAULT_SHORT}) {
        for (int n = 1; n < 1000; ++n) {
            prepare();
            outcome_t got;
            bool hit;
            {
                const tableFaults faults(mode, n);
                got = run();
                if (faults.calls() < n)
                    break;
                hit = faults.hit();
                SCOPED_TRACE(std::string(faultModeName(mode)) + " at call " + std::to_string(n));
                if (hit && (mode == FAULT_EIO || mode == FAULT_ENOSPC)) {
                    expectDefinedFailure(got, faults, before);
                } else {
                    EXPECT_EQ(got, reference);
                    EXPECT_EQ(differingFiles(snapshot(), referenceFiles), "");
                }
            }
            SCOPED_TRACE(std::string("after ") + faultModeName(mode) + " at call " + std::to_string(n));
            expectUsableAfterwards(reference, referenceFiles);
            ++runs;
            if (HasFailure())
                return;
        }
    }
    std::cout << GetParam().name << ": " << referenceCalls << " calls without a fault, " << runs
              << " runs with one, all passed" << std::endl;
}

std::string operationName(const ::testing::TestParamInfo<operation_t>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(operations, faultMatrixTest, ::testing::ValuesIn(operations()), operationName);

}  // namespace
