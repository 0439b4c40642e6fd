// The text of one record, formatted in memory with the format state of the stream
// it is meant for, so that it reaches that stream in one write: a standard output
// kept in step with stdio otherwise pays a locked call into stdio for every field.
#ifndef RECORDTEXT_H
#define RECORDTEXT_H

#include <ostream>
#include <streambuf>
#include <vector>

class recordText : private std::streambuf {
public:
    explicit recordText(const std::ostream& like) : area(4096), out(this) { out.copyfmt(like); }
    recordText(const recordText&) = delete;
    recordText& operator=(const recordText&) = delete;

    // Replaces the text with the record printer's text of record.
    template <typename Record>
    void format(const Record& record)
    {
        setp(area.data(), area.data() + area.size());
        out << record;
    }
    void writeTo(std::ostream& os) const { os.write(pbase(), pptr() - pbase()); }

private:
    // The text outgrew the area: twice the room, the text kept. The area is kept
    // across records, so it grows a few times per dump at most.
    int_type overflow(int_type c) override
    {
        const std::ptrdiff_t used = pptr() - pbase();
        area.resize(area.size() * 2);
        setp(area.data(), area.data() + area.size());
        pbump(static_cast<int>(used));
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return sputc(traits_type::to_char_type(c));
    }

    std::vector<char> area;
    std::ostream out;
};

#endif
