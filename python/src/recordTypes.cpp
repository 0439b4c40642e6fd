// The records as Python values: SmaRecord, BpaRecord, ChassisRecord and their
// parts Location, Fru, Mtms and Riser, and Cec. Each is read and written through
// the JSON form that vpdtool prints and loads, by vpdtool's own code, so that
// to_dict() is the record's object in `vpdtool export`, and a record built from
// a dict, from keywords or by setting an attribute is checked as `load` checks it.
// Locations, FRUs, type-model-serials and risers are immutable; a record's
// attributes can be set, each to a whole value.
#include <pybind11/stl.h>

#include "moduleError.h"
#include "moduleParts.h"
#include "pythonJson.h"
#include "recordJson.h"
#include "vpdDB.h"

namespace vpddb {

namespace {

using vpdtool::json;

// The JSON form of each value type, as the tool writes and reads it.
template <typename Value>
struct form;

// A location has no verbatim reading: the flag is taken so that fromJson can call every reader
// alike, and is then ignored.
template <>
struct form<loc_id_t> {
    static json to(const loc_id_t& v) { return vpdtool::toJson(v); }
    static loc_id_t from(const json& j, bool /*verbatim*/) { return vpdtool::locationFromJson(j, ""); }
};

template <>
struct form<fru_stanza> {
    static json to(const fru_stanza& v) { return vpdtool::toJson(v); }
    static fru_stanza from(const json& j, bool verbatim) { return vpdtool::fruFromJson(j, "", verbatim); }
};

template <>
struct form<mtms> {
    static json to(const mtms& v) { return vpdtool::toJson(v); }
    static mtms from(const json& j, bool verbatim) { return vpdtool::mtmsFromJson(j, "", verbatim); }
};

template <>
struct form<smaVPD> {
    static json to(const smaVPD& v) { return vpdtool::toJson(v); }
    static smaVPD from(const json& j, bool verbatim) { return vpdtool::smaFromJson(j, "", verbatim); }
};

template <>
struct form<bpaVPD> {
    static json to(const bpaVPD& v) { return vpdtool::toJson(v); }
    static bpaVPD from(const json& j, bool verbatim) { return vpdtool::bpaFromJson(j, "", verbatim); }
};

template <>
struct form<chassisVPD> {
    static json to(const chassisVPD& v) { return vpdtool::toJson(v); }
    static chassisVPD from(const json& j, bool verbatim) { return vpdtool::chassisFromJson(j, "", verbatim); }
};

// A riser is written and read as the first riser of a switch chassis; its
// errors name its fields without the chassis's "riser[0].".
template <>
struct form<riser_vpd_t> {
    // Fills slot 0 of a temporary chassis and takes that element out of the chassis's JSON, so a
    // riser has the same members here as inside a ChassisRecord. The element is copied into the
    // result before the temporary JSON is gone.
    static json to(const riser_vpd_t& r)
    {
        chassisVPD sw;
        sw.setNeighbor1(r.nbr1, 0);
        sw.setPort1(r.port1, 0);
        sw.setNeighbor2(r.nbr2, 0);
        sw.setPort2(r.port2, 0);
        sw.setRiser(r.riser_fru, 0);
        return vpdtool::toJson(sw)["riser"][0];
    }
    // The reverse way: the object is wrapped as the one riser of a chassis that has no other
    // member, read by the chassis reader, and taken back from slot 0. This relies on that reader
    // accepting a chassis with nothing but a riser list of one.
    static riser_vpd_t from(const json& j, bool verbatim)
    {
        static const std::string prefix = "riser[0]";
        chassisVPD sw;
        try {
            sw = vpdtool::chassisFromJson(json{{"riser", json::array({j})}}, "", verbatim);
        } catch (const vpdtool::inputError& e) {
            // For "riser[0].port1" the prefix matches, the rest is ".port1", and dropping the dot
            // leaves "port1". An error located anywhere else gets an empty place, since the
            // chassis is unknown to the caller.
            std::string where = e.where().compare(0, prefix.size(), prefix) == 0 ? e.where().substr(prefix.size()) : "";
            if (!where.empty() && where[0] == '.')
                where.erase(0, 1);
            throw vpdtool::inputError(where, e.what());
        }
        riser_vpd_t r{};
        sw.getRiserStruct(r, 0);
        return r;
    }
};

// A CEC as `vpdtool cecs --json` lists it.
template <>
struct form<cec_t> {
    // There is a writer but no reader, so defineConstruction cannot be used for cec_t; its values
    // come from the store's cecs().
    static json to(const cec_t& c) { return vpdtool::cecToJson(c.loc_id, c.cec_mtms); }
};

// The way from JSON to a value for constructors, from_dict and setters. The tool's inputError is
// turned into the module's exception here, so no caller has to catch it; raiseError does not
// return.
template <typename Value>
Value fromJson(const json& j, bool verbatim)
{
    try {
        return form<Value>::from(j, verbatim);
    } catch (const vpdtool::inputError& e) {
        raiseError(e);
    }
}

// The opposite way, shared by to_dict and repr, so the two show the same members.
template <typename Value>
py::object dictOf(const Value& v)
{
    return pythonOf(form<Value>::to(v));
}

// to_dict, ==, and a repr that reads back.
template <typename Value>
void defineCommon(py::class_<Value>& cls, const char* name)
{
    cls.def("to_dict", &dictOf<Value>, "The value's object as vpdtool prints it in JSON.");
    // For a value of another class NotImplemented lets Python try the other operand and then fall
    // back to identity, so comparing a Fru with a text is False and no error. The borrow adds the
    // reference that the returned object gives up.
    cls.def("__eq__", [](const Value& self, const py::object& other) -> py::object {
        if (!py::isinstance<Value>(other))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        // Equality is that of the JSON forms: two values that print alike are equal, and __hash__
        // of the immutable classes builds on the same form.
        return py::bool_(form<Value>::to(self) == form<Value>::to(other.cast<const Value&>()));
    });
    const std::string prefix = std::string(name) + ".from_dict(";
    cls.def("__repr__", [prefix](const Value& self) { return prefix + std::string(py::repr(dictOf(self))) + ")"; });
}

// Value(**members) and Value.from_dict(d, verbatim=False), checked as load checks a record.
template <typename Value>
void defineConstruction(py::class_<Value>& cls)
{
    // Keyword arguments arrive as a dict and take the same path as from_dict, but with verbatim
    // off; a verbatim value can be had through from_dict alone.
    cls.def(py::init([](const py::kwargs& members) { return fromJson<Value>(jsonOf(members), false); }));
    cls.def_static(
        "from_dict", [](const py::dict& d, bool verbatim) { return fromJson<Value>(jsonOf(d), verbatim); },
        py::arg("d"), py::kw_only(), py::arg("verbatim") = false,
        "The value of a dict as vpdtool exports it; verbatim takes texts the printers cannot show and "
        "a record's location of another type, as load --verbatim does.");
}

// For the value types that offer no setters. The hash is defined after defineCommon and is taken
// from the dumped JSON text, so values that compare equal hash equal and can be dict keys or set
// members.
template <typename Value>
py::class_<Value> immutableClass(py::module_& module, const char* name, const char* doc)
{
    py::class_<Value> cls(module, name, doc);
    defineConstruction(cls);
    defineCommon(cls, name);
    cls.def("__hash__", [](const Value& self) { return py::hash(py::str(form<Value>::to(self).dump())); });
    return cls;
}

// Differs from immutableClass by having no __hash__: pybind11 sets it to None for a class that
// defines __eq__ alone. A record can change through its setters, so as a dict key it could be lost
// under its old hash.
template <typename Value>
py::class_<Value> recordClass(py::module_& module, const char* name, const char* doc)
{
    py::class_<Value> cls(module, name, doc);
    defineConstruction(cls);
    defineCommon(cls, name);
    return cls;
}

// A member by its JSON value: a text or a number.
template <typename Value>
std::function<py::object(const Value&)> jsonMember(const char* name)
{
    // The lambda keeps the pointer and not a copy of the name, so callers must pass string
    // literals or other text that lives as long as the module. Each read converts the whole value
    // and picks one member; a name that the form lacks would read as None.
    return [name](const Value& self) { return pythonOf(form<Value>::to(self)[name]); };
}

template <typename Value, typename Getter>
void readOnly(py::class_<Value>& cls, const char* name, Getter get)
{
    cls.def_property_readonly(name, get);
}

// A record's member, set to a whole value and checked as load checks the record.
template <typename Value, typename Getter>
void settable(py::class_<Value>& cls, const char* name, Getter get)
{
    // The record is written to JSON, one member is replaced, and the whole is read back. The
    // assignment comes last, so a refused value leaves the record as it was. The other members are
    // checked again as well, without verbatim, so a record taken verbatim can refuse a change to a
    // member that is itself in order.
    cls.def_property(name, get, [name](Value& self, const py::object& value) {
        json j = form<Value>::to(self);
        j[name] = jsonOf(value);
        self = fromJson<Value>(j, false);
    });
}

// Collects the units 0 to count - 1 through an indexed getter. The result is a tuple because its
// elements are copies: assigning to one raises in Python instead of changing a copy without effect
// on the record.
template <typename Value>
py::tuple unitsOf(const Value& self, fru_stanza (Value::*get)(int) const, int count)
{
    py::tuple units(count);
    for (int i = 0; i < count; ++i)
        units[static_cast<std::size_t>(i)] = py::cast((self.*get)(i));
    return units;
}

// Fru comes before Riser, and all parts before the records, so that pybind11 already knows these
// classes when it writes the signatures of getters that return them.
void defineParts(py::module_& module)
{
    auto location = immutableClass<loc_id_t>(module, "Location",
                                             "The location of a device: network, plane, type, frame, cage, chip.");
    readOnly(location, "network", &loc_id_t::getNetwork);
    readOnly(location, "plane", &loc_id_t::getPlane);
    readOnly(location, "type", &loc_id_t::getType);
    readOnly(location, "frame", &loc_id_t::getFrame);
    readOnly(location, "cage", &loc_id_t::getCage);
    readOnly(location, "chip", &loc_id_t::getChip);

    auto fru = immutableClass<fru_stanza>(module, "Fru", "The VPD of one field-replaceable unit.");
    // These members are read through the JSON form, so fru.pn is what fru.to_dict()["pn"] gives.
    // The names are literals, as jsonMember needs.
    for (const char* name : {"ds", "pn", "ec", "fn", "sn", "cc", "yl"})
        readOnly(fru, name, jsonMember<fru_stanza>(name));

    auto typeModelSerial = immutableClass<mtms>(module, "Mtms", "A machine type-model and serial number.");
    for (const char* name : {"tm", "se"})
        readOnly(typeModelSerial, name, jsonMember<mtms>(name));

    auto riser = immutableClass<riser_vpd_t>(module, "Riser", "One riser card of a switch chassis.");
    readOnly(riser, "nbr1", [](const riser_vpd_t& r) { return r.nbr1; });
    readOnly(riser, "port1", [](const riser_vpd_t& r) { return r.port1; });
    readOnly(riser, "nbr2", [](const riser_vpd_t& r) { return r.nbr2; });
    readOnly(riser, "port2", [](const riser_vpd_t& r) { return r.port2; });
    readOnly(riser, "riser_fru", [](const riser_vpd_t& r) { return r.riser_fru; });

    py::class_<cec_t> cec(module, "Cec", "One CEC of the SMA table, as cecs() lists it.");
    // No defineConstruction and no hash: Python code receives Cec values from cecs() but cannot
    // build them or use them as dict keys.
    defineCommon(cec, "Cec");
    readOnly(cec, "loc_id", [](const cec_t& c) { return c.loc_id; });
    readOnly(cec, "cec_mtms", [](const cec_t& c) { return c.cec_mtms; });
}

void defineRecords(py::module_& module)
{
    auto sma = recordClass<smaVPD>(module, "SmaRecord", "One SMA chip of a CEC: a record of the SMA table.");
    settable(sma, "loc_id", &smaVPD::getLocid);
    settable(sma, "sma_fru", &smaVPD::getSmafru);
    settable(sma, "cec_mtms", &smaVPD::getCECmtms);
    settable(sma, "neighbor_id", &smaVPD::getNeighborid);
    // Read through JSON and not by a getter, so the value read has the form that the setter
    // accepts back.
    settable(sma, "timestamp", jsonMember<smaVPD>("timestamp"));

    auto bpa = recordClass<bpaVPD>(module, "BpaRecord", "The two BPAs of a frame: a record of the BPA table.");
    settable(bpa, "loc_id", &bpaVPD::getLocid);
    settable(bpa, "timestamp", jsonMember<bpaVPD>("timestamp"));
    settable(bpa, "frame_mtms", &bpaVPD::getMtms);
    settable(bpa, "bpc1_fru", &bpaVPD::getBpc1);
    // The getter needs a unit number, so a lambda gathers all UNITS of them; setting the attribute
    // again takes the whole sequence, not a single unit.
    settable(bpa, "bpr1_fru", [](const bpaVPD& b) { return unitsOf(b, &bpaVPD::getBpr1, bpaVPD::UNITS); });
    settable(bpa, "bpd1_fru", [](const bpaVPD& b) { return unitsOf(b, &bpaVPD::getBpd1, bpaVPD::UNITS); });
    settable(bpa, "bpc2_fru", &bpaVPD::getBpc2);
    settable(bpa, "bpr2_fru", [](const bpaVPD& b) { return unitsOf(b, &bpaVPD::getBpr2, bpaVPD::UNITS); });
    settable(bpa, "bpd2_fru", [](const bpaVPD& b) { return unitsOf(b, &bpaVPD::getBpd2, bpaVPD::UNITS); });

    auto sw = recordClass<chassisVPD>(module, "ChassisRecord",
                                      "A switch chassis with its DCAs and 16 risers: a record of its table.");
    settable(sw, "loc_id", &chassisVPD::getLocid);
    settable(sw, "sw_mtms", &chassisVPD::getSWmtms);
    settable(sw, "sw_fru", &chassisVPD::getSWfru);
    settable(sw, "dca1_fru", &chassisVPD::getDca1);
    settable(sw, "dca2_fru", &chassisVPD::getDca2);
    // Like unitsOf, but getRiserStruct fills a struct passed to it, so each round starts from a
    // zeroed one and casts a copy into the tuple.
    settable(sw, "riser", [](const chassisVPD& c) {
        py::tuple risers(chassisVPD::RISERS);
        for (int i = 0; i < chassisVPD::RISERS; ++i) {
            riser_vpd_t r{};
            c.getRiserStruct(r, i);
            risers[static_cast<std::size_t>(i)] = py::cast(r);
        }
        return risers;
    });
    settable(sw, "timestamp", jsonMember<chassisVPD>("timestamp"));
}

void defineConstants(py::module_& module)
{
    const struct {
        const char* name;
        unsigned int value;
    } constants[] = {
        {"NSB", NSB},
        {"SMA", SMA},
        {"ISB", ISB},
        {"BPA", BPA},
        {"DCA", DCA},
        {"CHASSIS", CHASSIS},
        {"BOARD", BOARD},
        {"RISER", RISER},
        {"TRACE_NOTIFY", TRACE_NOTIFY},
        {"STATUS_REPORT", STATUS_REPORT},
        {"COMMENTS", COMMENTS},
        {"WARNING", WARNING},
        {"USER_ERR", USER_ERR},
        {"CONFIG_ERR", CONFIG_ERR},
        {"SOFTWARE_ERR", SOFTWARE_ERR},
        {"HARDWARE_ERR", HARDWARE_ERR},
    };
    for (const auto& c : constants)
        module.attr(c.name) = c.value;
}

}  // namespace

// Parts go first, since the records' attributes are made of them.
void defineRecordTypes(py::module_& module)
{
    defineParts(module);
    defineRecords(module);
    defineConstants(module);
}

}  // namespace vpddb
