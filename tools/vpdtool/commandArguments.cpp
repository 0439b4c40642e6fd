/*
 * Registers shared arguments on a CLI11 command, with callbacks that run during the parse and
 * store into variables of the caller. The parsing helpers return a problem as text, and the
 * callbacks turn it into a CLI::ValidationError carrying the argument's name. Since those
 * variables are held by reference, they must outlive the parse.
 */
#include "commandArguments.h"

namespace vpdtool {

namespace {

// Decimal only: "010" is ten, not an octal eight. The problem, "" when there is none.
std::string parseDecimal(const std::string& text, uint& value)
{
    // Ten digits at most keep stoull from overflowing: 9999999999 still fits 64 bits, and the
    // range check below refuses it. Signs, spaces and hexadecimal fail the digit test.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return "'" + text + "' is no decimal number from 0 to 4294967295";
    const unsigned long long number = std::stoull(text);
    if (number > 4294967295ULL)
        return "'" + text + "' is no decimal number from 0 to 4294967295";
    value = static_cast<uint>(number);
    return "";
}

// The problem, "" when there is none.
std::string parseMtms(const std::string& text, mtms& value)
{
    // The first star divides the text, so "AB*C*D" gives the type-model "AB" and the serial "C*D".
    // Either side may be empty.
    const std::size_t star = text.find('*');
    if (star == std::string::npos)
        return "a type-model-serial is written TYPEMODL*SERIAL";
    const std::string tm = text.substr(0, star);
    const std::string se = text.substr(star + 1);
    if (tm.size() > mtms::TM_CAP || se.size() > mtms::SE_CAP)
        return "a type-model has at most 8 characters and a serial at most 7";
    // Starting from a fresh mtms leaves nothing of an earlier value behind.
    value = mtms();
    value.setTM(tm.c_str(), static_cast<int>(tm.size()));
    value.setSE(se.c_str(), static_cast<int>(se.size()));
    return "";
}

}  // namespace

void numberArgument(CLI::App& command, const std::string& name, uint& value, const std::string& description)
{
    command
        .add_option_function<std::string>(
            name,
            [&value, name](const std::string& text) {
                const std::string problem = parseDecimal(text, value);
                if (!problem.empty())
                    throw CLI::ValidationError(name, problem);
            },
            description)
        ->required()
        ->type_name("NUMBER");
}

void mtmsArgument(CLI::App& command, const std::string& name, mtms& value, const std::string& description)
{
    command
        .add_option_function<std::string>(
            name,
            [&value, name](const std::string& text) {
                const std::string problem = parseMtms(text, value);
                if (!problem.empty())
                    throw CLI::ValidationError(name, "'" + text + "': " + problem);
            },
            description)
        ->required()
        ->type_name("TYPEMODL*SERIAL");
}

void adapterArgument(CLI::App& command, uint& value)
{
    command
        .add_option_function<std::string>(
            "adapter",
            [&value](const std::string& text) {
                // value is compared only when the number parsed. It is already stored by then, so
                // a refused 3 stays in it, but the thrown error fails the parse.
                if (!parseDecimal(text, value).empty() || (value != 1 && value != 2))
                    throw CLI::ValidationError("adapter", "'" + text + "' is no adapter: 1 or 2");
            },
            "Adapter: 1 (chips 0, 1, 4, 5) or 2 (chips 2, 3, 6, 7)")
        ->required()
        ->type_name("1|2");
}

void jsonFlag(CLI::App& command, bool& asJson)
{
    command.add_flag("--json", asJson, "Print as JSON, every field decoded, instead of the library's text");
}

const CLI::Validator& outputFileName()
{
    // Being static, the validator outlives the call, and the returned reference stays valid. CLI11
    // takes an empty string from the check as acceptance.
    static const CLI::Validator check(
        [](const std::string& name) {
            return name.empty() ? std::string("an empty name names no file") : std::string();
        },
        "");
    return check;
}

void waitOption(CLI::App& command, long& seconds)
{
    // The range includes both ends; 86400 seconds is one day.
    command
        .add_option("--wait", seconds,
                    "Wait this long for another load or restore in progress to end, then give up (exit 3); 0 gives "
                    "up at once")
        ->type_name("SECONDS")
        ->check(CLI::Range(0L, 86400L));
}

}  // namespace vpdtool
