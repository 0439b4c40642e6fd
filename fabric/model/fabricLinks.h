// The cabling of the fabric as its two ends record it. An SMA names the switch
// riser its chip is cabled to (neighbor_id of type RISER: riser `chip` of the
// switch chassis at that frame and cage); each riser names up to two neighbours
// (nbr1/port1, nbr2/port2; type SMA: the SMA at that frame, cage and chip). An
// all-zero location names nothing. joinLinks pairs the two views in one pass
// over the records and changes none of them.
#ifndef VPDFABRIC_FABRICLINKS_H
#define VPDFABRIC_FABRICLINKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "chassisVPD.h"
#include "locid.h"
#include "smaVPD.h"

namespace vpdtool {

// In the order the links are listed: the problems first.
enum linkState_t {
    LINK_ONE_SIDED,    // one end names the other, whose record names nothing
    LINK_CONFLICTING,  // one end names the other, whose record names someone else
    LINK_DANGLING,     // one end names a location that has no record
    LINK_CONFIRMED,    // both ends name each other
    LINK_OTHER,        // a neighbour of another type, listed as it is named
};
const int LINK_STATES = 5;

// "one-sided", "conflicting", "dangling", "confirmed", "other".
const char* linkStateName(linkState_t state);

// Which end of a link names the other.
enum linkClaim_t { SMA_NAMES_RISER, RISER_NAMES_SMA, BOTH_NAME };

// One link: an SMA and a riser of which at least one names the other, or, with
// LINK_OTHER, one record's neighbour of another type.
struct link_t {
    linkState_t state;
    linkClaim_t claim;
    // The SMA end: the record's location, or where the riser names it when there
    // is no such record. Left all-zero for a riser's neighbour of another type.
    loc_id_t sma;
    bool hasSma;
    // The riser end: the location of its switch chassis (the record's, or where
    // the SMA names it: type CHASSIS, chip 0), the riser's index and, when the
    // riser names the SMA, its port towards it.
    loc_id_t chassis;
    bool hasRiser;
    unsigned int index;
    bool hasPort;
    int port;
    // Conflicting: whom the other end names instead (an SMA one neighbour, a
    // riser up to two). Other: the neighbour as named.
    std::vector<loc_id_t> named;
};

// Joins the records in time linear in their number. A location stored twice in
// a table counts with its first record, the one the store's queries find.
std::vector<link_t> joinLinks(const std::vector<smaVPD>& sma, const std::vector<chassisVPD>& chassis);

// How many links of each state.
struct linkCounts_t {
    std::size_t of[LINK_STATES];
};
linkCounts_t countLinks(const std::vector<link_t>& links);

// True when every link between an SMA and a riser is confirmed; neighbours of
// other types do not count.
bool allConfirmed(const linkCounts_t& counts);

// Texts for people: "sma frame 1 cage 2 chip 0", "chassis frame 1 cage 5 riser 3",
// and any named location by its type ("ISB frame 1 cage 5 chip 0").
std::string describeSma(const loc_id_t& sma);
std::string describeRiser(const loc_id_t& chassis, unsigned int index);
std::string describeNamed(const loc_id_t& named);

// One line of `vpdtool links`, without its line feed.
std::string linkLine(const link_t& link);
// What the ends of a problem say of each other ("the riser names nothing"); ""
// for a confirmed link and a neighbour of another type.
std::string linkProblem(const link_t& link);
// The summary line: "32 links: 28 confirmed, 1 one-sided, ...; 64 neighbours of other types".
std::string summaryLine(const linkCounts_t& counts);
// The whole text of `vpdtool links`: a line per link, then the summary line.
std::string linksText(const std::vector<link_t>& links, const linkCounts_t& counts);

}  // namespace vpdtool

#endif
