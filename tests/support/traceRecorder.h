// Records every trace report the store sends, with all its fields, for the test
// to compare. Installed for the life of the recorder.
#ifndef TRACERECORDER_H
#define TRACERECORDER_H

#include <string>
#include <vector>

#include "trace_sink.h"

struct recordedReport {
    unsigned int level;
    unsigned int type;
    std::string entity;
    unsigned int location;  // the location word
    unsigned int port;
    std::string application;
    std::string file;
    std::string version;
    unsigned int line;
    std::string host;
    unsigned long long tod;
    timeval timestamp;
    unsigned long long bpaTimestamp;
    unsigned int dataLength;
    bool dataIsNull;
    std::string message;
};

class traceRecorder {
public:
    traceRecorder();
    ~traceRecorder();
    traceRecorder(const traceRecorder&) = delete;
    traceRecorder& operator=(const traceRecorder&) = delete;

    const std::vector<recordedReport>& reports() const { return recorded; }
    void clear() { recorded.clear(); }

private:
    static void record(const traceReport_t& report, void* context);
    std::vector<recordedReport> recorded;
    traceSink_t previous;
};

#endif
