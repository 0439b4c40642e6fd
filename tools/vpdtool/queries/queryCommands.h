// The queries of vpdtool: each one call of the library on a read-only store. Each
// returns the tool's exit status (exitStatus.h); records go to standard output,
// the store's trace reports and the tool's own messages to standard error.
// asJson prints the records as JSON instead of with the library's printers.
#ifndef VPDTOOL_QUERYCOMMANDS_H
#define VPDTOOL_QUERYCOMMANDS_H

#include <string>

#include "mtms.h"
#include "rtk_const.h"

namespace vpdtool {

// show: the library's table dump, or the whole records of the tables as JSON.
int showTables(const std::string& which, bool asJson);  // "sma", "bpa", "chassis" or "all"
int listCECs(bool asJson);
int smaOfAdapter(uint frame, uint cage, uint adapter, bool asJson);
int bpaByNetwork(uint network, bool asJson);
int bpaByCage(uint frame, uint cage, bool asJson);
int bpaByMtms(const mtms& frame_mtms, bool asJson);
int switchByCage(uint frame, uint cage, bool asJson);
int switchByFrame(uint frame, bool asJson);
int switchByNetwork(uint network, bool asJson);
int switchByMtms(const mtms& sw_mtms, bool asJson);
int switchMtmsOfFrame(uint frame, bool asJson);
int smaTimestamp(bool asJson);

}  // namespace vpdtool

#endif
