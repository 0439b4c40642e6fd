// Client header of the trace service: one Traceit object sends reports, with
// their origin, level and message, to the management software's trace server.
#ifndef TRACEIT_H
#define TRACEIT_H

#include <sys/time.h>

#include "locid.h"

// The trace library is built with hidden visibility; what it marks is its interface.
#ifndef TRACE_EXPORT
#define TRACE_EXPORT __attribute__((visibility("default")))
#endif

// Detail levels.
const unsigned int TRACE_NOTIFY = 1;
const unsigned int STATUS_REPORT = 2;
const unsigned int COMMENTS = 4;
const unsigned int WARNING = 8;
const unsigned int USER_ERR = 16;
const unsigned int CONFIG_ERR = 32;
const unsigned int SOFTWARE_ERR = 64;
const unsigned int HARDWARE_ERR = 128;

// Trace types.
const unsigned char FORMATTED_MESG = 1;
const unsigned char UNFORMATTED_DATA = 2;
const unsigned char LOG_HS_PACKET = 4;

// Limits of the fields a report carries, in bytes, and the trace server's port.
const unsigned int TRACE_APP_NAME_LEN = 32;
const unsigned int TRACE_ENTITY_ID_LEN = 32;
const unsigned int TRACE_FILE_NAME_LEN = 128;
const unsigned int TRACE_FILE_VERSION_LEN = 24;
const unsigned int TRACE_HOST_NAME_LEN = 64;
const unsigned int TRACE_MESSAGE_LEN = 128;
const unsigned int TRACE_DATA_LEN = 2048;
const unsigned int TRACE_SERVER_PORT = 9318;

class TRACE_EXPORT Traceit {
public:
    Traceit();
    ~Traceit();

    // Sends one report. The message is text as it stands, never a format.
    int Trace(unsigned int detail_level, unsigned char trace_type, char* entity_id, loc_id_t location_id,
              unsigned char port_number, char* application_name, char* file_name, char* file_version,
              unsigned int line_number, char* host_name, unsigned long long tod, timeval application_timestamp,
              unsigned long long bpa_timestamp, unsigned int data_length, char* data, char* message, ...);
};

#endif
