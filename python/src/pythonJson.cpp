/*
 * Converts between JSON values and Python objects by recursion in both directions. pythonOf picks
 * the Python type from the JSON type and calls itself for members and elements. The other way
 * starts in the one-argument jsonOf, which begins the depth count at 0; the two-argument form
 * tests the Python type, sends dicts to membersOf and ints to wholeNumberOf, and passes depth + 1
 * to whatever is nested. Values that do not fit raise a Python exception, so a caller gets no
 * partly converted value.
 */
#include "pythonJson.h"

namespace vpddb {

py::object pythonOf(const vpdtool::json& value)
{
    using type = vpdtool::json::value_t;
    switch (value.type()) {
    case type::object: {
        py::dict object;
        for (const auto& member : value.items())
            object[py::str(member.key())] = pythonOf(member.value());
        return std::move(object);
    }
    case type::array: {
        py::list list;
        for (const auto& element : value)
            list.append(pythonOf(element));
        return std::move(list);
    }
    case type::string:
        return py::str(value.get_ref<const std::string&>());
    case type::boolean:
        return py::bool_(value.get<bool>());
    case type::number_integer:
        return py::int_(value.get<long long>());
    case type::number_unsigned:
        return py::int_(value.get<unsigned long long>());
    case type::number_float:
        return py::float_(value.get<double>());
    default:
        return py::none();
    }
}

namespace {

// A whole number as JSON; one beyond 64 bits as the JSON parser would read its
// digits, a float, which the records' readers reject as no whole number.
vpdtool::json wholeNumberOf(py::handle value)
{
    // An overflow is signalled through this flag and raises no Python error: 9223372036854775808
    // (2^63) sets it and then fits the unsigned attempt.
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow == 0)
        return number;
    const unsigned long long big = PyLong_AsUnsignedLongLong(value.ptr());
    if (PyErr_Occurred() == nullptr)
        return big;
    // The failed unsigned conversion left an OverflowError set, for a number below -2^63 as for
    // one of 2^64 or more; it must not stay pending.
    PyErr_Clear();
    return PyLong_AsDouble(value.ptr());
}

// Deeper than any record or inventory: a value nested deeper is refused before
// the recursion can exhaust the stack.
const int MAX_DEPTH = 64;

vpdtool::json jsonOf(py::handle value, int depth);

vpdtool::json membersOf(py::handle value, int depth)
{
    // Made an object at once, so that an empty dict gives {} and not null.
    vpdtool::json object = vpdtool::json::object();
    for (const auto& member : value.cast<py::dict>()) {
        if (!py::isinstance<py::str>(member.first))
            throw py::type_error("the names of a record's members are texts, not " +
                                 std::string(py::repr(member.first)));
        object[member.first.cast<std::string>()] = jsonOf(member.second, depth + 1);
    }
    return object;
}

vpdtool::json jsonOf(py::handle value, int depth)
{
    // The outermost value has depth 0, so a list inside 64 others still passes and the next one
    // raises; a list that contains itself ends here too.
    if (depth > MAX_DEPTH)
        throw py::value_error("a value nested more than " + std::to_string(MAX_DEPTH) + " deep is no record");
    if (value.is_none())
        return nullptr;
    // Tested before int, because Python's bool is a subclass of int and True would otherwise
    // become 1.
    if (py::isinstance<py::bool_>(value))
        return value.cast<bool>();
    if (py::isinstance<py::int_>(value))
        return wholeNumberOf(value);
    if (py::isinstance<py::float_>(value))
        return value.cast<double>();
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (py::isinstance<py::dict>(value))
        return membersOf(value, depth);
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        vpdtool::json list = vpdtool::json::array();
        for (const auto& element : value)
            list.push_back(jsonOf(element, depth + 1));
        return list;
    }
    // The result of to_dict() passes the same tests, one level deeper, so an object whose
    // to_dict() returns itself also ends at MAX_DEPTH.
    if (py::hasattr(value, "to_dict"))
        return jsonOf(value.attr("to_dict")(), depth + 1);
    throw py::type_error("a record holds texts, numbers, lists and objects, not " +
                         std::string(py::repr(py::type::handle_of(value))));
}

}  // namespace

vpdtool::json jsonOf(py::handle value)
{
    return jsonOf(value, 0);
}

}  // namespace vpddb
