// The records of the store as JSON: every field decoded, in file order, under
// the record's own member names. The same form is printed by --json and export
// and read by load.
//
// A text field becomes a JSON string of its text (the bytes up to the first NUL,
// at most the field's capacity), each byte taken as one character from U+0001 to
// U+00FF, so that any byte a field holds comes back unchanged.
#ifndef VPDFABRIC_RECORDJSON_H
#define VPDFABRIC_RECORDJSON_H

#include <nlohmann/json.hpp>

#include <string>

#include "bpaVPD.h"
#include "chassisVPD.h"
#include "fru_stanza.h"
#include "inputError.h"
#include "locid.h"
#include "mtms.h"
#include "smaVPD.h"

namespace vpdtool {

// Keeps the members in the order written, which is the order of the record on file.
using json = nlohmann::ordered_json;

json toJson(const loc_id_t& id);
json toJson(const fru_stanza& fru);
json toJson(const mtms& m);
json toJson(const smaVPD& sma);
json toJson(const bpaVPD& bpa);
json toJson(const chassisVPD& sw);
// One CEC as `cecs --json` lists it: the location and type-model-serial of its first SMA record.
json cecToJson(const loc_id_t& id, const mtms& cec_mtms);

// Records from JSON. A member that is left out is empty text, zero or the
// all-zero location; the record's own location type, if left out, is that of
// its table. Unknown members, values out of range and texts longer than their
// field throw inputError, and so, unless verbatim, do a text byte that the
// record printers cannot show (outside printable ASCII, " " to "~") and a
// location type of the record's own that is not its table's. verbatim takes
// both as they stand, as export writes them from a table that holds them.
loc_id_t locationFromJson(const json& value, const std::string& where);
fru_stanza fruFromJson(const json& value, const std::string& where, bool verbatim);
mtms mtmsFromJson(const json& value, const std::string& where, bool verbatim);
smaVPD smaFromJson(const json& value, const std::string& where, bool verbatim);
bpaVPD bpaFromJson(const json& value, const std::string& where, bool verbatim);
chassisVPD chassisFromJson(const json& value, const std::string& where, bool verbatim);

}  // namespace vpdtool

#endif
