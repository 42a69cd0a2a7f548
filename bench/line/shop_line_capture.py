#!/usr/bin/python3
"""Reads the shop-line benchmark's capture (pcap, Ethernet, as tcpdump writes it on the terminal's
tap) and its scenario marks, and prints per scenario the TCP connections and TLS handshakes the
terminal opened and, for the polls of the payment wait, how long each poll took on the wire.

  bench_shop_line_capture.py CAPTURE MARKS SERVER_PORT RTT_MS

MARKS has one line per scenario: "NAME START END" (seconds since the epoch, the capture's clock).
A connection counts for the scenario in which its SYN left. A request is the connection's first
TLS application record from the terminal longer than 150 bytes (the client's Finished, close
alerts and the compatibility records are shorter); its reply ends with the last server record
longer than 30 bytes. A poll on a connection opened ahead lasts from its request to its reply's
end; on one made for it, from the SYN (the request then follows the handshake within 2 RTT)."""
import statistics
import struct
import sys


def packets(path):
    with open(path, 'rb') as capture:
        head = capture.read(24)
        magic = struct.unpack('<I', head[:4])[0]
        if magic == 0xa1b2c3d4:
            order, scale = '<', 1e-6
        elif magic == 0xa1b23c4d:
            order, scale = '<', 1e-9
        else:
            order = '>'
            scale = 1e-6 if struct.unpack('>I', head[:4])[0] == 0xa1b2c3d4 else 1e-9
        while True:
            record = capture.read(16)
            if len(record) < 16:
                return
            seconds, fraction, length, _ = struct.unpack(order + 'IIII', record)
            yield seconds + fraction * scale, capture.read(length)


def segments(path, server_port):
    for at, frame in packets(path):
        if len(frame) < 34 or frame[12:14] != b'\x08\x00' or frame[23] != 6:
            continue
        ip = frame[14:]
        tcp = ip[(ip[0] & 15) * 4:]
        if len(tcp) < 20:
            continue
        source, target = struct.unpack('>HH', tcp[:4])
        flags = tcp[13]
        payload = tcp[(tcp[12] >> 4) * 4:]
        total = struct.unpack('>H', ip[2:4])[0]
        payload = payload[:max(0, total - (ip[0] & 15) * 4 - (tcp[12] >> 4) * 4)]
        if target == server_port:
            yield at, source, 'client', flags, payload
        elif source == server_port:
            yield at, target, 'server', flags, payload


def connections(path, server_port):
    found = {}
    for at, port, side, flags, payload in segments(path, server_port):
        c = found.setdefault(port, {'syn': None, 'hello': False, 'request': None, 'handshake_end': None,
                                    'reply_end': None})
        if side == 'client' and flags & 0x02 and not flags & 0x10:
            c['syn'] = at
        if not payload:
            continue
        if side == 'client':
            if payload[0] == 0x16 and len(payload) > 5 and payload[5] == 0x01:
                c['hello'] = True
            elif payload[0] == 0x17 and len(payload) > 150 and c['request'] is None:
                c['request'] = at
        elif c['request'] is None:
            c['handshake_end'] = at
        elif len(payload) > 30:
            c['reply_end'] = at
    return [c for c in found.values() if c['syn'] is not None]


def main():
    capture, marks_path, server_port, rtt = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    marks = []
    with open(marks_path) as lines:
        for line in lines:
            name, start, end = line.split()
            marks.append((name, float(start), float(end)))
    opened = connections(capture, server_port)
    counts = {}
    polls = []
    for name, start, end in marks:
        mine = [c for c in opened if start <= c['syn'] < end]
        requests = [c for c in opened if c['request'] is not None and start <= c['request'] < end]
        kind = name.split('#')[0]
        tally = counts.setdefault(kind, [])
        tally.append((len(mine), sum(c['hello'] for c in mine), len(requests)))
        if kind == 'polled':
            # The payment itself, then its polls, in the order they went out.
            for c in sorted(requests, key=lambda c: c['request'])[1:]:
                if c['reply_end'] is None:
                    continue
                made_for_it = c['request'] - c['syn'] <= 2 * rtt / 1000 + 0.03
                polls.append((c['reply_end'] - (c['syn'] if made_for_it else c['request'])) * 1000)
    for kind, tally in counts.items():
        runs = len(tally)
        print('%-8s per run: %.1f TCP connections, %.1f TLS handshakes, %.1f requests (%d runs)' % (
            kind, sum(t[0] for t in tally) / runs, sum(t[1] for t in tally) / runs, sum(t[2] for t in tally) / runs,
            runs))
    if polls:
        median = statistics.median(polls)
        print('poll on the wire: median %.1f ms = %.2f RTT (goal: at most 1.2 RTT); %d polls: %s' % (
            median, median / rtt, len(polls), ' '.join('%.0f' % p for p in polls)))


if __name__ == '__main__':
    main()
