#include <cerrno>
#include <cstring>
#include <string>

#include "tableStream.h"
#include "vpdTables.h"

struct vpdTableReader::state {
    explicit state(const vpdTableInfo_t& info) : table(info), delivered(0), failed(false), scanning(false) {}
    void fail(const char* reason) { error = reason; }

    const vpdTableInfo_t& table;
    tableStream stream;
    std::uint64_t delivered;
    bool failed;
    bool scanning;  // between the first record asked for and the end: the scan's shared lock is held
    std::string error;
};

vpdTableReader::vpdTableReader(const vpdTableInfo_t& table, bool old) : s(new state(table))
{
    const int reason = s->stream.openToScan(old ? table.oldPath : table.path);
    if (reason == tableStream::NOT_REGULAR)
        s->fail("not a regular file");
    else if (reason != 0)
        s->fail(std::strerror(reason));
}

vpdTableReader::~vpdTableReader()
{
    delete s;
}

bool vpdTableReader::isOpen() const
{
    return s->stream.isOpen();
}

const void* vpdTableReader::next()
{
    if (!s->stream.isOpen() || s->failed)
        return nullptr;
    // Like every scan, the reading of the table holds a shared lock from its first
    // record to its end (or the reader's end), so that no store is seen half done.
    if (s->delivered == 0 && !s->scanning) {
        s->stream.lockForScan();
        s->scanning = true;
    }
    const char* record = s->stream.nextRecord(s->table.recordSize);
    if (record != nullptr) {
        ++s->delivered;
        return record;
    }
    if (s->stream.readFailed()) {
        // The stream has just given up on a read: errno is still the read's own.
        s->failed = true;
        s->fail(std::strerror(errno));
    }
    s->stream.unlock();
    return nullptr;
}

bool vpdTableReader::readFailed() const
{
    return s->failed;
}

std::uint64_t vpdTableReader::records() const
{
    return s->delivered;
}

std::uint64_t vpdTableReader::strayBytes() const
{
    return s->stream.atEnd() ? s->stream.strayBytes() : 0;
}

const char* vpdTableReader::error() const
{
    return s->error.c_str();
}
