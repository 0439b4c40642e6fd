#!/usr/bin/env python3
"""The inventory of a fabric of 1,000 CECs with every slot filled, as export writes
it: 8,000 SMA records, 1,000 leaf and 500 spine switch chassis (switch, two DCAs,
16 risers each) and a BPA a frame (BPC, BPRs and BPDs). Every serial is its own.
Usage: bench/fullFabric.py FILE.json"""
import json
import sys
CECS, CHIPS, SPINES, PER_FRAME = 1000, 8, 500, 8
def loc(t, f, c, chip=0, nw=0, pl=0): return {"network": nw, "plane": pl, "type": t, "frame": f, "cage": c, "chip": chip}
n = [0]
def fru(ds, pn, cc):
    n[0] += 1
    return {"ds": ds, "pn": pn, "ec": "H86451", "fn": pn[:-1] + "9", "sn": "YL1%09d" % n[0], "cc": cc, "yl": "YL10%09d" % n[0]}
def cec(i): return (1 + i // PER_FRAME, 1 + i % PER_FRAME)
def leaf(i): return (1 + i // PER_FRAME, 16 + i % PER_FRAME)
def spine(i): return (1 + CECS // PER_FRAME + i // PER_FRAME, 1 + i % PER_FRAME)
sma, chassis, bpa = [], [], []
for c in range(CECS):
    f, g = cec(c); lf, lg = leaf(c)
    for chip in range(CHIPS):
        sma.append({"loc_id": loc("SMA", f, g, chip), "sma_fru": fru("SMA GX++ IB DDR 4X ADAPTER", "45D2871", "28C5"),
                    "cec_mtms": {"tm": "9125-F2A", "se": "%07X" % (0x281F5C + c)},
                    "neighbor_id": loc("RISER", lf, lg, chip), "timestamp": "2025-03-04 10:04:00"})
def sw(f, g, risers, k):
    return {"loc_id": loc("CHASSIS", f, g), "sw_mtms": {"tm": "7874-240", "se": "%07X" % (0xAB1041 + k)},
            "sw_fru": fru("IB SWITCH CHASSIS 24X DDR", "44V4512", "28E7"), "dca1_fru": fru("DCA POWER CONVERTER 350W", "39J2847", "51C2"),
            "dca2_fru": fru("DCA POWER CONVERTER 350W", "39J2847", "51C2"), "riser": risers, "timestamp": "2025-03-04 09:10:42"}
def riser(n1, p1, n2=None, p2=0):
    return {"nbr1": n1, "port1": p1, "nbr2": n2 or loc("NSB", 0, 0), "port2": p2, "riser_fru": fru("RISER CARD 12X IB DDR", "45D5371", "2BD1")}
for l in range(CECS):
    f, g = leaf(l); cf, cg = cec(l); rs = []
    for i in range(16):
        if i < CHIPS: rs.append(riser(loc("SMA", cf, cg, i), i + 1))
        else:
            u = l * 8 + i - CHIPS; sf, sg = spine(u // 16)
            rs.append(riser(loc("RISER", sf, sg, u % 16), i + 1, loc("ISB", f, g, i - CHIPS), i + 9))
    chassis.append(sw(f, g, rs, l))
for s in range(SPINES):
    f, g = spine(s); rs = []
    for i in range(16):
        u = s * 16 + i; lf, lg = leaf(u // 8); rs.append(riser(loc("RISER", lf, lg, CHIPS + u % 8), i + 1))
    chassis.append(sw(f, g, rs, CECS + s))
for frame in range(1, (CECS + SPINES) // PER_FRAME + 2):
    b = {"loc_id": loc("BPA", frame, 1), "timestamp": "2025-03-04 08:55:03", "frame_mtms": {"tm": "9119-FHA", "se": "%07X" % (0x2A7C31 + frame)}}
    for side in "12":
        b["bpc%s_fru" % side] = fru("BULK POWER CONTROLLER", "10N9812", "52A1")
        b["bpr%s_fru" % side] = [fru("BULK POWER REGULATOR", "10N9820", "52A4") for _ in range(3)]
        b["bpd%s_fru" % side] = [fru("BULK POWER DISTRIBUTOR", "10N9830", "52A7") for _ in range(3)]
    bpa.append(b)
json.dump({"chassis": chassis, "bpa": bpa, "sma": sma}, open(sys.argv[1], "w"), indent=2)
