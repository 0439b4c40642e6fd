// Comma-separated values as spreadsheets and NetBox's bulk import read them: one
// row a line, fields separated by commas, and a field that holds a comma, a quote
// or a line end put between quotes, each quote in it doubled.
#ifndef VPDFABRIC_CSVTEXT_H
#define VPDFABRIC_CSVTEXT_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vpdtool {

// One field as it stands in a row.
std::string csvField(const std::string& text);
// A whole row, ended by a line feed.
std::string csvRow(const std::vector<std::string>& fields);

// True for a text that a spreadsheet would take for a formula and run: one that
// begins with "=", "+", "-" or "@".
bool startsLikeFormula(const std::string& text);

// A row as read, with the line of the document on which it starts (from 1).
struct csvRecord_t {
    std::size_t line;
    std::vector<std::string> fields;
};

// A document that is no CSV: a quote left open, or text behind a closing quote.
class csvSyntaxError : public std::runtime_error {
public:
    csvSyntaxError(std::size_t line, const std::string& what) : std::runtime_error(what), at(line) {}
    std::size_t line() const { return at; }

private:
    std::size_t at;
};

// Reads a whole document as spreadsheets write it: a UTF-8 byte order mark at
// its start is skipped, lines end in LF or CRLF, and a quoted field may hold
// commas, quotes and line ends. Empty lines give no row. Throws csvSyntaxError.
std::vector<csvRecord_t> parseCsv(const std::string& document);

}  // namespace vpdtool

#endif
