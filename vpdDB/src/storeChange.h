// One change of the whole store at a time, and an interrupted change finished or
// undone before the next. A change (a replacement of the store, a fresh store's
// construction) holds an exclusive lock on a small lock file in the data
// directory for as long as it works, and removes that file when it ends. A
// replacement that has staged and synced every new table writes a journal that
// names them before its first rename, and removes it once every table is in
// place: whoever takes the lock next finds either no journal, so that what a
// stopped replacement staged is removed, or a whole one, whose renames it makes.
#ifndef STORECHANGE_H
#define STORECHANGE_H

#include <string>

#include "vpdTables.h"

// What the journal says of one table of the new generation.
struct journalEntry_t {
    unsigned long long inode = 0;  // of the new table, staged under its ".new" name
    unsigned long long size = 0;
    bool hadLive = false;  // a live table was there to become ".old"
};

// The lock of the store's changes, held from construction to destruction when held().
class storeChangeLock {
public:
    // Waits up to waitMilliseconds for a change of another process to end.
    explicit storeChangeLock(long waitMilliseconds);
    ~storeChangeLock();
    storeChangeLock(const storeChangeLock&) = delete;
    storeChangeLock& operator=(const storeChangeLock&) = delete;

    bool held() const { return fd >= 0; }
    int error() const { return reason; }  // errno when not held: EWOULDBLOCK while another change goes on

private:
    int fd;
    int reason;
};

// Under the lock: finishes the renames of a replacement that was stopped after its
// journal was written, or removes what a stopped one staged. "" when there was
// nothing to do; else what was done, or, with failed set, why it could not be.
std::string recoverInterruptedChange(bool& failed);

// Writes the journal of a replacement whose new tables are staged and synced, and
// syncs it with the directory; false with errno.
bool writeJournal(const journalEntry_t (&entries)[3]);
// Removes the journal once every table is in place; false with errno.
bool removeJournal();

// A fresh store's construction: one change of the store at a time, and an
// interrupted replacement finished or undone first. A lock that cannot be had
// (another change holds it past the wait, or the directory takes no new file)
// leaves the construction as it would be without one.
class freshStoreChange {
public:
    freshStoreChange();

private:
    storeChangeLock lock;
};

#endif
