#!/usr/bin/env python3
"""Writes the golden table files, two records each, byte by byte.

Every field is packed at its offset of the table-file record format
(32-bit little-endian), without the library, so that the tests can check
the library's records against bytes it did not make itself.
Run it from anywhere; the files land next to this script.
"""
import os
import struct

SMA, BPA, CHASSIS = 1, 3, 5


def loc(network, plane, dev_type, frame, cage, chip):
    """A location word: chip bits 0-3, cage 4-11, frame 12-23, type 24-27, plane 28, network 29-31."""
    word = chip | cage << 4 | frame << 12 | dev_type << 24 | plane << 28 | network << 29
    return struct.pack('<I', word)


def text(value, width):
    """A text field: at most width - 1 characters, NUL up to the terminator byte."""
    data = value.encode('ascii')
    assert len(data) <= width - 1, value
    return data.ljust(width, b'\0')


def timestamp(value):
    """A timestamp: up to all 28 bytes of text, NUL behind a shorter one."""
    data = value.encode('ascii')
    assert len(data) <= 28, value
    return data.ljust(28, b'\0')


def fru(ds='', pn='', ec='', fn='', sn='', cc='', yl=''):
    """A fru_stanza: ds 0 (31), pn 31, ec 44, fn 57, sn 70 (13 each), cc 83 (5), yl 88 (16)."""
    stanza = bytearray(104)
    for offset, width, value in ((0, 31, ds), (31, 13, pn), (44, 13, ec), (57, 13, fn),
                                 (70, 13, sn), (83, 5, cc), (88, 16, yl)):
        stanza[offset:offset + width] = text(value, width)
    return bytes(stanza)


def mtms(tm, se):
    """An mtms: tm at 0 (9 bytes), se at 9 (8 bytes)."""
    return text(tm, 9) + text(se, 8)


class record:
    """A record of the given size whose fields are put at their offsets; gaps stay 0."""

    def __init__(self, size):
        self.data = bytearray(size)
        self.used = [False] * size

    def put(self, offset, field):
        end = offset + len(field)
        assert end <= len(self.data) and not any(self.used[offset:end]), offset
        self.data[offset:end] = field
        self.used[offset:end] = [True] * len(field)

    def put_int(self, offset, value):
        self.put(offset, struct.pack('<i', value))


def sma_record(location, sma_fru, cec_mtms, neighbor, stamp):
    r = record(160)
    r.put(0, location)
    r.put(4, sma_fru)
    r.put(108, cec_mtms)
    # 125 to 127: gap
    r.put(128, neighbor)
    r.put(132, timestamp(stamp))
    return bytes(r.data)


def chassis_record(location, sw_mtms, sw_fru, dca1_fru, dca2_fru, risers, stamp):
    r = record(2284)
    r.put(0, location)
    r.put(4, sw_mtms)
    r.put(21, sw_fru)
    r.put(125, dca1_fru)
    r.put(229, dca2_fru)
    # 333 to 335: gap
    for i, (nbr1, port1, nbr2, port2, riser_fru) in enumerate(risers):
        base = 336 + 120 * i
        r.put(base + 0, nbr1)
        r.put_int(base + 4, port1)
        r.put(base + 8, nbr2)
        r.put_int(base + 12, port2)
        r.put(base + 16, riser_fru)
    r.put(2256, timestamp(stamp))
    return bytes(r.data)


def bpa_record(location, stamp, frame_mtms, group1, group2):
    """group1, group2: (bpc, [bpr 0..2], [bpd 0..2]) of BPA 1 and BPA 2."""
    r = record(1508)
    r.put(0, location)
    r.put(4, timestamp(stamp))
    r.put(32, frame_mtms)
    for (bpc, bprs, bpds), bpc_at, bpr_at, bpd_at in ((group1, 49, 153, 465), (group2, 777, 881, 1193)):
        r.put(bpc_at, bpc)
        for i in range(3):
            r.put(bpr_at + 104 * i, bprs[i])
            r.put(bpd_at + 104 * i, bpds[i])
    # 1505 to 1507: gap
    return bytes(r.data)


def bpa_group(unit, serial_tail):
    """The BPC, BPRs and BPDs of one BPA, each with its own serial number."""
    bpc = fru('BPC', '10N9876', 'J12345', '10N9877', 'YBPC%d%s' % (unit, serial_tail), '2AB1', 'YH1099000001')
    bprs = [fru('BPR %d-%d' % (unit, i), '10N8001', '', '', 'YBPR%d%d%s' % (unit, i, serial_tail), '2AB2')
            for i in range(3)]
    bpds = [fru('BPD %d-%d' % (unit, i), '10N8002', '', '', 'YBPD%d%d%s' % (unit, i, serial_tail), '2AB3')
            for i in range(3)]
    return bpc, bprs, bpds


def sma_table():
    first = sma_record(loc(1, 0, SMA, 12, 3, 0),
                       fru('SMA adapter', '12R8866', 'H12345', '44V1234', 'YL10JA12345', '28E5', 'YL1012345678901'),
                       mtms('9125F2A', '0212345'),
                       loc(1, 0, CHASSIS, 20, 1, 0),
                       'Mon Dec 22 10:00:00 2025')
    # Texts that fill their capacities, a timestamp of all 28 bytes.
    second = sma_record(loc(2, 1, SMA, 12, 4, 5),
                        fru('SMA adapter of CEC 12/4 chip 5', '00P1234ABCDE', '', '44V1235', 'YL10JA123456', '28E6'),
                        mtms('9125-F2A', '0212346'),
                        loc(2, 1, CHASSIS, 20, 2, 0),
                        'Mon Dec 22 10:00:05 2025 UTC')
    return first + second


def chassis_table():
    risers = []
    for i in range(16):
        risers.append((loc(1, 0, SMA, 20, i, 0), i,
                       loc(1, 1, SMA, 21, i, 1), -1 if i == 15 else 16 + i,
                       fru('Riser %d' % i, '45D2000', 'G22222', '45D2001', 'YKRS%02d000001' % i, '2C12')))
    first = chassis_record(loc(1, 0, CHASSIS, 12, 3, 0),
                           mtms('7874-240', '1012345'),
                           fru('Switch chassis', '45D1234', 'G12345', '45D1235', 'YK10SW000001', '2C11', 'YK1012000001'),
                           fru('DCA', '45D3000', 'G33333', '45D3001', 'YKDCA1000001', '2C13'),
                           fru('DCA', '45D3000', 'G33333', '45D3001', 'YKDCA2000001', '2C13'),
                           risers,
                           'Mon Dec 22 09:59:00 2025')
    # A chassis whose risers were never filled in: zero locations and ports, empty texts.
    empty_riser = (loc(0, 0, 0, 0, 0, 0), 0, loc(0, 0, 0, 0, 0, 0), 0, fru())
    second = chassis_record(loc(2, 0, CHASSIS, 12, 4, 1),
                            mtms('7874-240', '1012346'),
                            fru('Switch chassis 2'),
                            fru(), fru(),
                            [empty_riser] * 16,
                            'Mon Dec 22 09:59:30 2025 UTC')
    return first + second


def bpa_table():
    first = bpa_record(loc(1, 0, BPA, 12, 0, 0), 'Mon Dec 22 09:58:00 2025', mtms('9458-100', '99200G1'),
                       bpa_group(1, '01'), bpa_group(2, '01'))
    second = bpa_record(loc(2, 0, BPA, 13, 0, 0), 'Mon Dec 22 09:58:30 2025 UTC', mtms('9458-100', '99200G2'),
                        bpa_group(1, '02'), bpa_group(2, '02'))
    return first + second


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, content, size in (('sma_vpd.db', sma_table(), 160),
                                ('chassis_vpd.db', chassis_table(), 2284),
                                ('bpa_vpd.db', bpa_table(), 1508)):
        assert len(content) == 2 * size, name
        with open(os.path.join(here, name), 'wb') as out:
            out.write(content)


if __name__ == '__main__':
    main()
