#include "changeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "retried.h"
#include "vpdTables.h"

#ifndef VPD_DATA_DIR
#error "VPD_DATA_DIR, the directory of the three tables, is set by the build"
#endif

namespace {

const char TAG[8] = {'V', 'P', 'D', 'C', 'H', 'G', '1', '\n'};

int openRetried(const char* path, int flags, mode_t mode = 0)
{
    return retried([&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

off_t counterOffset(unsigned int slot)
{
    return static_cast<off_t>(offsetof(changeBlock_t, counters) + slot * sizeof(std::uint32_t));
}

off_t generationOffset(unsigned int slot)
{
    return static_cast<off_t>(offsetof(changeBlock_t, generations) + slot * sizeof(std::uint32_t));
}

const unsigned int SLOTS = sizeof(changeBlock_t::counters) / sizeof(std::uint32_t);

changeBlock_t freshBlock()
{
    changeBlock_t block;
    std::memset(&block, 0, sizeof block);
    std::memcpy(block.tag, TAG, sizeof TAG);
    return block;
}

// Whoever may write the table may write the change file too, as far as the
// permission bits tell: otherwise a writer could store without counting.
bool writersCanCount(const struct stat& table, const struct stat& changes)
{
    const mode_t tableWrite = table.st_mode & 0222;
    const mode_t changeWrite = changes.st_mode & 0222;
    if ((changeWrite & S_IWOTH) != 0)
        return true;
    if ((tableWrite & S_IWOTH) != 0)
        return false;
    if ((tableWrite & S_IWGRP) != 0 && !(changes.st_gid == table.st_gid && (changeWrite & S_IWGRP) != 0))
        return false;
    if ((tableWrite & S_IWUSR) != 0 && !(changes.st_uid == table.st_uid && (changeWrite & S_IWUSR) != 0))
        return false;
    return true;
}

// A writer that cannot open the file for one of these reasons finds it missing or
// closed to it by its permissions, which readers see as well: they then trust no
// counter of it. Any other reason (no descriptor to spare) says nothing.
bool tellsReaders(int reason)
{
    return reason == ENOENT || reason == EACCES || reason == EPERM || reason == EROFS;
}

}  // namespace

changeFile::changeFile()
    : fd(-1), slot(0), table(), writable(false), trusted(false), mustCount(false), after(0), generationRead(0),
      oddRead(false), changing(false)
{
}

changeFile::~changeFile()
{
    close();
}

const char* changeFile::path()
{
    return VPD_DATA_DIR "/vpd_tables.seq";
}

unsigned int changeFile::slotOf(const char* tablePath)
{
    for (const table_t t : {CHASSIS_TABLE, BPA_TABLE, SMA_TABLE}) {
        const vpdTableInfo_t* info = vpdTableOf(t);
        if (info != nullptr && std::strcmp(info->path, tablePath) == 0)
            return static_cast<unsigned int>(t);
    }
    return NO_SLOT;
}

void changeFile::announceMove(unsigned int tableSlot)
{
    if (tableSlot == NO_SLOT || tableSlot >= SLOTS)
        return;
    changeFile announcer;
    announcer.slot = tableSlot;
    if (announcer.reopenForWriting())
        announcer.announceMove();
}

void changeFile::announceMove()
{
    if (!writable)
        return;
    changeBlock_t block;
    if (!readBlock(block)) {
        block = freshBlock();
        if (!writeBytes(&block, sizeof block, 0))
            return;
    }
    const std::uint32_t next = block.generations[slot] + 1;
    writeBytes(&next, sizeof next, generationOffset(slot));
}

void changeFile::open(unsigned int tableSlot, bool forWriting, const struct stat& tableFile)
{
    close();
    slot = tableSlot < SLOTS ? tableSlot : NO_SLOT;
    if (forWriting)
        reopenForWriting();
    else
        fd = openRetried(path(), O_RDONLY);
    judge(tableFile);
}

void changeFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    writable = false;
    trusted = false;
    mustCount = false;
    changing = false;
}

// Opens the file for writing, creating it with a valid block where it is
// missing; a file it may not write is opened for reading. False, with errno,
// when there is none open afterwards.
bool changeFile::reopenForWriting()
{
    if (fd >= 0)
        ::close(fd);
    writable = false;
    fd = openRetried(path(), O_RDWR);
    if (fd < 0 && errno == ENOENT) {
        fd = openRetried(path(), O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            // Until this block is there, readers find the file cut short and lock.
            const changeBlock_t block = freshBlock();
            writeBytes(&block, sizeof block, 0);
        } else if (errno == EEXIST) {
            fd = openRetried(path(), O_RDWR);
        }
    }
    if (fd >= 0) {
        writable = true;
        return true;
    }
    const int reason = errno;
    if (reason == EACCES || reason == EPERM || reason == EROFS)
        fd = openRetried(path(), O_RDONLY);
    mustCount = !tellsReaders(reason);
    errno = reason;
    return fd >= 0;
}

void changeFile::judge(const struct stat& tableFile)
{
    table = tableFile;
    struct stat own;
    trusted = fd >= 0 && ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && writersCanCount(table, own);
    if (fd >= 0)
        mustCount = trusted && !writable;
}

bool changeFile::readBlock(changeBlock_t& block) const
{
    const ssize_t got = retried([&] { return ::pread(fd, &block, sizeof block, 0); });
    return got == static_cast<ssize_t>(sizeof block) && std::memcmp(block.tag, TAG, sizeof TAG) == 0;
}

bool changeFile::writeBytes(const void* bytes, std::size_t size, off_t at) const
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = retried([&] { return ::pwrite(fd, next, size, at); });
        if (put <= 0)
            return false;
        next += put;
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The block is read in one pread, which the kernel may copy byte by byte. A
// store's first step (even to odd) changes bit 0 of its counter alone, so no copy
// of it can show the old even value with anything new; a later value can show an
// earlier one again only if one copy of 64 bytes lasts for 128 stores, or if
// 2^31 stores come between two scans of one reader.
bool changeFile::readEven(std::uint32_t& value)
{
    generationRead = 0;
    oddRead = false;
    if (fd < 0) {
        // A file that appears later (a writer made it) serves from then on.
        fd = openRetried(path(), O_RDONLY);
        judge(table);
    }
    if (!trusted)
        return false;
    changeBlock_t block;
    if (!readBlock(block))
        return false;
    value = block.counters[slot];
    generationRead = block.generations[slot];
    oddRead = (value & 1) != 0;
    return !oddRead;
}

bool changeFile::readGeneration(std::uint32_t& generation)
{
    std::uint32_t counter = 0;
    readEven(counter);
    generation = generationRead;
    return fd >= 0 && trusted;
}

bool changeFile::beginChange()
{
    changing = false;
    if (!writable) {
        if (!reopenForWriting())
            return !mustCount;
        judge(table);
    }
    if (!writable)
        return !trusted;  // judged when it was opened: readers rely on it, and this writer cannot count
    changeBlock_t block;
    if (!readBlock(block)) {
        // Missing its block (cut short, damaged, or made by a writer that died
        // before writing it): readers lock until it is whole again.
        // A block that does not reach the file (a full device) leaves it not whole:
        // readers go on locking, and the store goes on without counting.
        block = freshBlock();
        if (!writeBytes(&block, sizeof block, 0))
            return true;
    }
    const std::uint32_t counted = block.counters[slot];
    const std::uint32_t start = counted + (counted & 1);  // odd: its writer died in its store
    const std::uint32_t during = start + 1;
    if (!writeBytes(&during, sizeof during, counterOffset(slot)))
        return !trusted;
    after = start + 2;
    changing = true;
    return true;
}

void changeFile::endChange()
{
    // A counter that stays odd makes readers lock until the next store mends it.
    if (changing)
        writeBytes(&after, sizeof after, counterOffset(slot));
    changing = false;
}
