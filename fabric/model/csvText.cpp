/*
 * Turns rows of strings into CSV text and CSV text back into rows. For reading, parseCsv makes a
 * csvReader over the document: rows() walks the lines, field() consumes one value and endOfLine()
 * the line end behind it. All three share the position and the line number, which only move
 * forward, so a reader serves for one pass.
 */
#include "csvText.h"

namespace vpdtool {

namespace {

const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

bool endsLine(char c)
{
    return c == '\n' || c == '\r';
}

// Reads rows one field at a time, counting lines as it goes.
class csvReader {
public:
    explicit csvReader(const std::string& document) : text(document)
    {
        if (text.compare(0, 3, BYTE_ORDER_MARK) == 0)
            at = 3;
    }

    std::vector<csvRecord_t> rows()
    {
        std::vector<csvRecord_t> rows;
        while (at < text.size()) {
            if (endsLine(text[at])) {
                endOfLine();
                continue;
            }
            // The braces are evaluated left to right, so the starting line is stored before
            // field() can raise it over a quoted line end. A comma at the very end still gives an
            // empty last field: "a," has two.
            csvRecord_t row{line, {field()}};
            while (at < text.size() && text[at] == ',') {
                ++at;
                row.fields.push_back(field());
            }
            endOfLine();
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    // Leaves the reader at the comma or line end behind the field.
    std::string field()
    {
        if (at >= text.size() || text[at] != '"') {
            const std::size_t end = text.find_first_of(",\r\n", at);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            std::string value = text.substr(at, stop - at);
            if (value.find('"') != std::string::npos)
                throw csvSyntaxError(line, "a quote inside a field that does not begin with one");
            at = stop;
            return value;
        }
        // An open quote swallows the rest of the document, so the error gives the line where the
        // field began.
        const std::size_t opened = line;
        std::string value;
        ++at;
        for (;;) {
            if (at >= text.size())
                throw csvSyntaxError(opened, "a quoted field is not closed");
            const char c = text[at++];
            // A doubled quote is one quote of the value and does not close the field: "a""b" reads
            // as a"b.
            if (c == '"' && at < text.size() && text[at] == '"') {
                value += '"';
                ++at;
            } else if (c == '"') {
                break;
            } else {
                // Only LF counts here, so a CRLF between quotes is one line.
                if (c == '\n')
                    ++line;
                value += c;
            }
        }
        if (at < text.size() && text[at] != ',' && !endsLine(text[at]))
            throw csvSyntaxError(line, "text behind the closing quote of a field");
        return value;
    }

    // Steps over one line end (LF, CRLF or a lone CR), if the reader stands at one.
    void endOfLine()
    {
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
        ++line;
    }

    // Only a reference: the document must outlive the reader.
    const std::string& text;
    std::size_t at = 0;
    std::size_t line = 1;
};

}  // namespace

// Quotes only where needed: a"b becomes "a""b", while plain or empty text comes back as it is.
std::string csvField(const std::string& text)
{
    // A byte order mark at the start of a document would be skipped as one.
    if (text.find_first_of(",\"\r\n") == std::string::npos && text.compare(0, 3, BYTE_ORDER_MARK) != 0)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvRow(const std::vector<std::string>& fields)
{
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i)
        row += (i == 0 ? "" : ",") + csvField(fields[i]);
    return row + "\n";
}

bool startsLikeFormula(const std::string& text)
{
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

std::vector<csvRecord_t> parseCsv(const std::string& document)
{
    return csvReader(document).rows();
}

}  // namespace vpdtool
