// Comma-separated values: the quoting of a field, a document as spreadsheets
// write it, and a cabling plan kept as a spreadsheet, which must read as the
// same plan as its JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csvText.h"
#include "linkPlan.h"
#include "linksCsv.h"
#include "linksJson.h"

using namespace vpdtool;

namespace {

// Drops the line numbers, so that a test can compare the fields alone and check the lines
// separately.
std::vector<std::vector<std::string>> fieldsOf(const std::vector<csvRecord_t>& rows)
{
    std::vector<std::vector<std::string>> fields;
    for (const csvRecord_t& row : rows)
        fields.push_back(row.fields);
    return fields;
}

}  // namespace

TEST(csvTextTest, aFieldIsQuotedOnlyWhenItMustBeAndReadsBackAsItWas)
{
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"a return\r", "\"a return\r\""},
        {"=1+2", "=1+2"},  // left as it is; startsLikeFormula tells of it
        {"\xEF\xBB\xBF"
         "mark",
         "\"\xEF\xBB\xBF"
         "mark\""},  // at a document's start it would be skipped
    };
    // Collects every text into one row, so that a single round trip also proves the quoted commas,
    // quotes and line ends do not split their neighbours.
    std::vector<std::string> row;
    for (const auto& c : cases) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
        row.push_back(c.text);
    }
    const std::vector<csvRecord_t> read = parseCsv(csvRow(row) + csvRow({"next"}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].fields, row);
    EXPECT_EQ(read[1].line, 3u);  // the quoted line feed counts as a line

    for (const char* formula : {"=SUM(A1)", "+1", "-2", "@cmd"})
        EXPECT_TRUE(startsLikeFormula(formula)) << formula;
    for (const char* text : {"", "1", "a=b", " =1"})
        EXPECT_FALSE(startsLikeFormula(text)) << text;
}

TEST(csvTextTest, aDocumentAsSpreadsheetsWriteIt)
{
    // A byte order mark, CRLF, an empty line, a lone CR, a last line without its end.
    const std::vector<csvRecord_t> rows = parseCsv("\xEF\xBB\xBF"
                                                   "a,b\r\n\r\n\"x\r\ny\",\r1,\"\"");
    EXPECT_EQ(fieldsOf(rows), (std::vector<std::vector<std::string>>{{"a", "b"}, {"x\r\ny", ""}, {"1", ""}}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 1u);
    EXPECT_EQ(rows[1].line, 3u);
    EXPECT_EQ(rows[2].line, 5u);
    EXPECT_TRUE(parseCsv("").empty());

    const struct {
        const char* document;
        std::size_t line;
        const char* what;
    } broken[] = {
        {"a\n\"open\n\n", 2, "a quoted field is not closed"},
        {"a\n\"x\"y\n", 2, "text behind the closing quote of a field"},
        {"a\nb\n\"x\ny\"z", 4, "text behind the closing quote of a field"},
        {"a\nsay \"hi\"\n", 2, "a quote inside a field that does not begin with one"},
    };
    for (const auto& c : broken) {
        try {
            parseCsv(c.document);
            ADD_FAILURE() << c.document << " was read";
        } catch (const csvSyntaxError& e) {
            EXPECT_EQ(e.line(), c.line) << c.document;
            EXPECT_STREQ(e.what(), c.what) << c.document;
        }
    }
}

namespace {

// The plane is the chip's parity at both ends, so plans with odd and even chips carry both values
// of it through the round trip.
planLink_t planned(unsigned int network, unsigned int chip, unsigned int index, int port)
{
    return planLink_t{loc_id_t(network, chip % 2, SMA, 1, 1, chip), loc_id_t(network, chip % 2, CHASSIS, 1, 5, 0),
                      index, port};
}

// A fault of the document as a whole has an empty place, so its text begins with ": ". Faults of
// the CSV syntax must arrive as inputError too, or they would escape this function.
std::string rejection(const std::string& document)
{
    try {
        planFromCsv(document);
    } catch (const inputError& e) {
        return e.where() + ": " + e.what();
    }
    return "accepted";
}

// Names the required columns only. Rows under it have no state, network or plane, which the reader
// must accept.
const std::string HEADER = "sma_frame,sma_cage,sma_chip,chassis_frame,chassis_cage,riser,port\n";

}  // namespace

TEST(planCsvTest, aPlanReadsBackFromItsCsvAsFromItsJson)
{
    // The ports include a negative one and the largest 32-bit int, and riser 15 is the highest
    // index, so a narrower or unsigned reading of these columns would show.
    const std::vector<planLink_t> plan = {planned(0, 0, 0, 1), planned(3, 1, 15, -1), planned(7, 14, 2, 2147483647)};
    const std::string csv = planToCsv(plan);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "state,sma_network,sma_plane,sma_frame,sma_cage,sma_chip,chassis_network,chassis_plane,chassis_frame,"
              "chassis_cage,riser,port");
    EXPECT_TRUE(planFromCsv(csv) == plan) << csv;
    EXPECT_TRUE(planFromDocument(csv) == plan);

    json document;
    document["links"] = json::array();
    for (const planLink_t& link : plan)
        document["links"].push_back(planLinkToJson(link));
    // A byte order mark and white space before the brace must not make the document pass for CSV.
    EXPECT_TRUE(planFromDocument("\xEF\xBB\xBF \n" + document.dump()) == plan);
}

TEST(planCsvTest, columnsInAnyOrderOtherColumnsIgnoredAndBlankRowsSkipped)
{
    // Column names and the state match without regard to case or outer blanks. An empty state
    // counts as confirmed, and absent network and plane columns as 0. The row of commas is blank,
    // and the row with state "other" is passed over before its empty SMA fields could be faulted,
    // so two links remain.
    const std::string document = "\xEF\xBB\xBF"
                                 "Port , RISER,note,chassis_cage,chassis_frame,sma_chip,sma_cage,sma_frame,state\r\n"
                                 "1,0,\"first, of two\",5,1,0,1,1,\r\n"
                                 ",,,,,,,,\r\n"
                                 "\r\n"
                                 "9,8,a riser to a riser,5,1,,,,other\r\n"
                                 " 2 ,1,,5,1,2,1,1,Confirmed\r\n";
    const std::vector<planLink_t> expected = {
        planned(0, 0, 0, 1), planLink_t{loc_id_t(0, 0, SMA, 1, 1, 2), loc_id_t(0, 0, CHASSIS, 1, 5, 0), 1, 2}};
    EXPECT_TRUE(planFromCsv(document) == expected);
}

TEST(planCsvTest, aBadRowIsNamedByItsLine)
{
    const std::string row1 = "1,1,0,1,5,0,1\n";
    const struct {
        std::string document;
        std::string expected;
    } cases[] = {
        {"", ": a plan in CSV has a first row that names its columns"},
        {"sma_frame,sma_cage\n1,1\n", "line 1: a plan needs a column sma_chip"},
        {"port,Port\n", "line 1: the column port is named twice"},
        {HEADER + row1 + "1,1,1,1,5,16,1\n", "line 3, riser: must be a whole number from 0 to 15, not 16"},
        {HEADER + row1 + "1,1,1,1,5,1,\n", "line 3, port: must be a whole number from -2147483648 to 2147483647, "
                                           "not empty"},
        {HEADER + row1 + "1,1,1,1,5,1,2147483648\n", "line 3, port: must be a whole number"},
        {HEADER + row1 + "4096,1,1,1,5,1,2\n", "line 3, sma_frame: must be a whole number from 0 to 4095, not 4096"},
        {HEADER + "\n\n" + row1 + "1,1,x,1,5,1,2\n", "line 5, sma_chip: must be a whole number from 0 to 15, not x"},
        {HEADER + "=1+1,1,1,1,5,1,2\n", "line 2, sma_frame: must be a whole number from 0 to 4095, not =1+1"},
        {std::string("state,") + HEADER + "one-sided,1,1,0,1,5,0,1\n",
         "line 2, state: a plan holds confirmed links only, not \"one-sided\""},
        {HEADER + row1 + "1,1,0,1,5,1,2\n",
         "line 3, sma: sma frame 1 cage 1 chip 0 is planned in line 2 too; an SMA has one cable"},
        {HEADER + row1 + "1,1,1,1,5,0,1\n",
         "line 3, riser: chassis frame 1 cage 5 riser 0 port 1 is planned in line 2 too"},
        {HEADER + row1 + "1,1,1,\"1\"x,5,0,1\n", "line 3: text behind the closing quote of a field"},
    };
    // Only the start is compared, so a case may give just the part of the message it is about.
    for (const auto& c : cases)
        EXPECT_EQ(rejection(c.document).substr(0, c.expected.size()), c.expected) << c.document;
}
