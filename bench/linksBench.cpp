// vpdtool links, graph and report on a fabric of 1,000 CECs: 8,000 SMA records,
// each cabled to a riser of one of 1,000 leaf switch chassis, whose upper risers
// are cabled to 500 spine chassis (1,500 switch chassis in all), and a BPA per
// frame. Each case is one whole run of the subcommand's work without its output:
// reading the three tables through the library's reader, the join, the text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benchCases.h"
#include "benchTables.h"
#include "changeText.h"
#include "fabricDiff.h"
#include "fabricGraph.h"
#include "fabricLinks.h"
#include "fabricPicture.h"
#include "fabricReport.h"
#include "fabricTables.h"
#include "linkPlan.h"
#include "linksJson.h"

using namespace vpdtool;

namespace {

const unsigned int CECS = 1000;
const unsigned int CHIPS = 8;
const unsigned int LEAVES = CECS;  // one leaf chassis a CEC: its 8 chips on risers 0 to 7
const unsigned int SPINES = 500;   // risers 8 to 15 of the leaves, 16 a spine
const unsigned int PER_FRAME = 8;  // CECs (and their leaf chassis) or spine chassis a frame

loc_id_t cecAt(unsigned int cec)
{
    return loc_id_t(0, 0, SMA, 1 + cec / PER_FRAME, 1 + cec % PER_FRAME, 0);
}

loc_id_t leafAt(unsigned int leaf)
{
    return loc_id_t(0, 0, CHASSIS, 1 + leaf / PER_FRAME, 16 + leaf % PER_FRAME, 0);
}

loc_id_t spineAt(unsigned int spine)
{
    return loc_id_t(0, 0, CHASSIS, 1 + CECS / PER_FRAME + spine / PER_FRAME, 1 + spine % PER_FRAME, 0);
}

loc_id_t asType(loc_id_t id, dev_type_t type, unsigned int chip)
{
    id.setType(type);
    id.setChip(chip);
    return id;
}

fru_stanza fru(const char* ds, unsigned int serial)
{
    const std::string sn = "YL" + std::to_string(100000000 + serial);
    fru_stanza f;
    f.setDS(ds, 30);
    f.setPN("45D2871", 12);
    f.setSN(sn.c_str(), 12);
    f.setCC("28C5", 4);
    return f;
}

fabric_t cabledFabric()
{
    fabric_t fabric;
    const mtms cec("9125-F2A", "0281F5C");
    for (unsigned int c = 0; c < CECS; ++c)
        for (unsigned int chip = 0; chip < CHIPS; ++chip) {
            smaVPD s;
            s.setLocid(asType(cecAt(c), SMA, chip));
            s.setSmafru(fru("SMA GX++ IB DDR 4X ADAPTER", c * CHIPS + chip));
            s.setCECmtms(cec);
            s.setNeighborid(asType(leafAt(c), RISER, chip));
            s.setTimestamp("2025-03-04 10:04:00");
            fabric.sma.push_back(s);
        }
    for (unsigned int l = 0; l < LEAVES; ++l) {
        chassisVPD sw;
        sw.setLocid(leafAt(l));
        sw.setSWmtms(mtms("7874-240", "0AB1041"));
        for (int i = 0; i < chassisVPD::RISERS; ++i) {
            const unsigned int index = static_cast<unsigned int>(i);
            sw.setRiser(fru("IB RISER CARD 4X", l * 16 + index), i);
            if (index < CHIPS) {
                sw.setNeighbor1(asType(cecAt(l), SMA, index), i);
                sw.setPort1(i + 1, i);
            } else {
                const unsigned int uplink = l * 8 + index - CHIPS;
                sw.setNeighbor1(asType(spineAt(uplink / 16), RISER, uplink % 16), i);
                sw.setPort1(i + 1, i);
                sw.setNeighbor2(asType(leafAt(l), ISB, index - CHIPS), i);
                sw.setPort2(i + 9, i);
            }
        }
        fabric.chassis.push_back(sw);
    }
    for (unsigned int s = 0; s < SPINES; ++s) {
        chassisVPD sw;
        sw.setLocid(spineAt(s));
        for (int i = 0; i < chassisVPD::RISERS; ++i) {
            const unsigned int uplink = s * 16 + static_cast<unsigned int>(i);
            sw.setNeighbor1(asType(leafAt(uplink / 8), RISER, CHIPS + uplink % 8), i);
            sw.setPort1(i + 1, i);
        }
        fabric.chassis.push_back(sw);
    }
    for (unsigned int frame = 1; frame <= (CECS + SPINES) / PER_FRAME + 1; ++frame) {
        bpaVPD b;
        b.setLocid(loc_id_t(0, 0, BPA, frame, 1, 0));
        b.setMtms(mtms("9119-FHA", "02A7C31"));
        fabric.bpa.push_back(b);
    }
    return fabric;
}

template <typename Record>
void writeRecords(const tableKind_t& kind, const std::vector<Record>& records)
{
    std::ofstream out(tablePath(kind), std::ios::binary | std::ios::trunc);
    for (const Record& r : records)
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    require(static_cast<bool>(out.flush()), "cannot write the fabric's tables");
    tableChanged(kind);
}

// The fabric in memory and, once, in the benchmark store's tables.
const fabric_t& fabric()
{
    static const fabric_t built = [] {
        fabric_t f = cabledFabric();
        writeRecords(SMA_KIND, f.sma);
        writeRecords(CHASSIS_KIND, f.chassis);
        writeRecords(BPA_KIND, f.bpa);
        return f;
    }();
    return built;
}

void requireAllConfirmed(const std::vector<link_t>& links)
{
    const linkCounts_t counts = countLinks(links);
    require(allConfirmed(counts) && counts.of[LINK_CONFIRMED] == CECS * CHIPS,
            "the generated fabric is not fully cabled");
}

void setCounters(benchmark::State& state)
{
    state.counters["sma"] = static_cast<double>(fabric().sma.size());
    state.counters["chassis"] = static_cast<double>(fabric().chassis.size());
}

// The join alone, on records in memory.
void linksJoin(benchmark::State& state)
{
    const fabric_t& f = fabric();
    for (auto _ : state) {
        const std::vector<link_t> links = joinLinks(f.sma, f.chassis);
        benchmark::DoNotOptimize(links.data());
        requireAllConfirmed(links);
    }
    setCounters(state);
}

// `vpdtool links`: the three tables read, joined, every line and the summary made.
void linksFromTables(benchmark::State& state)
{
    fabric();
    for (auto _ : state) {
        fabric_t read;
        require(readFabric(read).empty(), "cannot read the fabric's tables");
        const std::vector<link_t> links = joinLinks(read.sma, read.chassis);
        const std::string text = linksText(links, countLinks(links));
        benchmark::DoNotOptimize(text.data());
        requireAllConfirmed(links);
    }
    setCounters(state);
}

// `vpdtool links --json`.
void linksJson(benchmark::State& state)
{
    fabric();
    for (auto _ : state) {
        fabric_t read;
        require(readFabric(read).empty(), "cannot read the fabric's tables");
        const std::string text = linksToJson(joinLinks(read.sma, read.chassis)).dump(2);
        benchmark::DoNotOptimize(text.data());
    }
    setCounters(state);
}

// `vpdtool links --expect PLAN`, with the fabric's own plan of 8,000 links.
void linksExpect(benchmark::State& state)
{
    json planDocument;
    for (const link_t& link : joinLinks(fabric().sma, fabric().chassis))
        if (link.state == LINK_CONFIRMED)
            planDocument["links"].push_back(linkToJson(link));
    const std::string planText = planDocument.dump();
    for (auto _ : state) {
        fabric_t read;
        require(readFabric(read).empty(), "cannot read the fabric's tables");
        const planComparison_t comparison = comparePlan(planFromJson(planText), joinLinks(read.sma, read.chassis));
        require(comparison.findings.empty() && comparison.asPlanned == CECS * CHIPS, "the fabric is not as planned");
    }
    setCounters(state);
}

// `vpdtool graph`: the DOT text.
void graphDot(benchmark::State& state)
{
    fabric();
    std::size_t bytes = 0;
    for (auto _ : state) {
        fabric_t read;
        require(readFabric(read).empty(), "cannot read the fabric's tables");
        const std::string dot = fabricDot(read, joinLinks(read.sma, read.chassis));
        bytes = dot.size();
        benchmark::DoNotOptimize(dot.data());
    }
    setCounters(state);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// `vpdtool report --no-picture`: the page without the picture.
void reportHtml(benchmark::State& state)
{
    fabric();
    std::size_t bytes = 0;
    for (auto _ : state) {
        fabric_t read;
        require(readFabric(read).empty(), "cannot read the fabric's tables");
        const std::string page = fabricReportHtml(read, joinLinks(read.sma, read.chassis), {}, "left out");
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    setCounters(state);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// `vpdtool report`: the page with a picture of each frame, laid out and drawn by the tool.
void reportWithPicture(benchmark::State& state)
{
    fabric();
    std::size_t bytes = 0, pictureBytes = 0;
    for (auto _ : state) {
        fabric_t read;
        require(readFabric(read).empty(), "cannot read the fabric's tables");
        const std::vector<link_t> links = joinLinks(read.sma, read.chassis);
        const std::map<unsigned int, std::string> pictures = framePictures(read, links);
        const std::string page = fabricReportHtml(read, links, pictures, "");
        pictureBytes = 0;
        for (const auto& picture : pictures)
            pictureBytes += picture.second.size();
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    setCounters(state);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["svg"] = static_cast<double>(pictureBytes);
}

// `vpdtool diff`: two generations of the fabric compared slot by slot, and the
// text of the changes; the second has a riser card replaced, two SMA adapters
// swapped and one end recabled.
void fabricDiff(benchmark::State& state)
{
    const fabric_t& before = fabric();
    fabric_t after = before;
    after.chassis[7].setRiser(fru("IB RISER CARD 4X", 999999), 3);
    const fru_stanza swapped = after.sma[10].getSmafru();
    after.sma[10].setSmafru(after.sma[20].getSmafru());
    after.sma[20].setSmafru(swapped);
    after.sma[30].setNeighborid(loc_id_t());
    std::size_t changes = 0;
    for (auto _ : state) {
        const std::vector<fabricChange_t> found = diffFabrics(before, after);
        const std::string text = changesText(found);
        benchmark::DoNotOptimize(text.data());
        changes = found.size();
    }
    require(changes == 4, "the generations differ by a replacement, two moves and a recabling");
    setCounters(state);
}

}  // namespace

void registerLinksBenchmarks()
{
    benchmark::RegisterBenchmark("links/join/1000cecs", linksJoin)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("links/text/1000cecs", linksFromTables)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("links/json/1000cecs", linksJson)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("links/expect/1000cecs", linksExpect)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("graph/dot/1000cecs", graphDot)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("report/html/1000cecs", reportHtml)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("report/picture/1000cecs", reportWithPicture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("diff/1000cecs", fabricDiff)->Unit(benchmark::kMillisecond);
}
