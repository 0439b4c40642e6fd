/*
 * Runs a load or restore as one replacement of the store and turns its outcome into an exit status
 * and messages. Signals are held first; then the replacement is opened, the identities of all
 * tables are noted, and the caller's fill appends the new records. Only a complete fill with no
 * signal pending goes on to the commit. After a failure the identities are taken again, and the
 * difference tells the user which tables changed.
 */
#include "guardedReplacement.h"

#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <vector>

#include "exitStatus.h"
#include "output/deferredSignals.h"

namespace vpdtool {

namespace {

// Which file a name stands for: a table that changed under its name is another file.
struct fileIdentity_t {
    bool exists;
    dev_t device;
    ino_t inode;

    bool operator==(const fileIdentity_t& other) const
    {
        // Two missing files are equal whatever their other fields hold. The device is compared
        // too, since an inode number is unique only within one file system.
        return exists == other.exists && (!exists || (device == other.device && inode == other.inode));
    }
};

fileIdentity_t identityOf(const char* path)
{
    struct stat st;
    // Any lstat failure counts as a missing file, not just absence; a symbolic link is identified
    // as itself, not as its target.
    if (::lstat(path, &st) != 0)
        return {false, 0, 0};
    return {true, st.st_dev, st.st_ino};
}

// By table.
struct generationMarks_t {
    std::vector<fileIdentity_t> live;
    std::vector<fileIdentity_t> old;
};

generationMarks_t marksOfStore()
{
    generationMarks_t marks;
    for (const vpdTableInfo_t& table : vpdAllTables()) {
        marks.live.push_back(identityOf(table.path));
        marks.old.push_back(identityOf(table.oldPath));
    }
    return marks;
}

// What a failed commit left: each table whole, either as it was or replaced.
std::string changesSince(const generationMarks_t& before)
{
    const generationMarks_t now = marksOfStore();
    std::string changed;
    std::string unchanged;
    // Index i must mean the same table here as in marksOfStore(), which fills its vectors in the
    // order of vpdAllTables().
    for (std::size_t i = 0; i < vpdTableCount(); ++i) {
        const std::string table = std::string(vpdTableAt(i).kind) + " table";
        std::string text;
        // The live name is tested first, because a replaced table has a changed ".old" as well. If
        // the commit stops with table A replaced, B only linked and C untouched, A and B are
        // joined by "; " and C ends the sentence as unchanged.
        if (!(now.live[i] == before.live[i]))
            text = "the " + table + " is the new one, the one before it its \".old\"";
        else if (!(now.old[i] == before.old[i]))
            text = "the " + table + " is as it was, but its \".old\" is now a second name of it";
        if (text.empty())
            unchanged += (unchanged.empty() ? "" : ", ") + table;
        else
            changed += (changed.empty() ? "" : "; ") + text;
    }
    if (changed.empty())
        return "every table and its \".old\" generation are as they were";
    return changed + (unchanged.empty() ? "" : "; the " + unchanged + " as it was");
}

}  // namespace

bool interrupted()
{
    return deferredSignals::pending() != 0;
}

int replaceStore(const std::string& command, long waitSeconds, const fillStore_t& fill,
                 const std::function<void()>& done)
{
    const std::string prefix = "vpdtool: " + command + ": ";
    deferredSignals::holdFromNowOn();
    if (vpdStoreChangeState() == VPD_STORE_CHANGING)
        std::cerr << prefix << "another load or restore is replacing the store in " << vpdDataDir()
                  << "; waiting up to " << waitSeconds << " seconds for it to end" << std::endl;
    {
        vpdStoreReplacement replacement(waitSeconds * 1000);
        if (*replacement.recovery() != '\0')
            std::cerr << prefix << replacement.recovery() << std::endl;
        // Taken after recovery, so that tables put in place for an earlier replacement are not
        // reported as changes of this one.
        const generationMarks_t before = marksOfStore();
        std::string problem;
        bool unfit = false;
        const bool filled = fill(replacement, problem, unfit);
        // A signal during the commit lets it finish: the store is then replaced whole.
        if (filled && !interrupted() && replacement.commit()) {
            done();
            if (interrupted())
                std::cerr << prefix << "a signal (" << strsignal(deferredSignals::pending())
                          << ") came while the store was replaced; the replacement was finished first" << std::endl;
            return DELIVERED;
        }
        if (unfit) {
            std::cerr << prefix << problem << std::endl;
            return NO_STORE;
        }
        if (problem.empty())
            problem = replacement.error();
        // A fill that returns false with no reason from itself or the replacement was stopped by
        // interrupted(); a real error is reported even when a signal is pending too.
        const bool givenUp = interrupted() && (filled || problem.empty());
        if (!givenUp) {
            std::cerr << prefix << "the store in " << vpdDataDir() << " is not replaced: " << problem << "; "
                      << changesSince(before) << std::endl;
            return NO_STORE;
        }
    }
    // The replacement is gone, and with it every file that it staged.
    std::cerr << prefix << "interrupted by a signal (" << strsignal(deferredSignals::pending())
              << ") before the store was replaced; every table and its \".old\" generation are as they were"
              << std::endl;
    deferredSignals::endBySignal();
}

}  // namespace vpdtool
