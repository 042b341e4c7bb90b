#!/usr/bin/env python3
"""The network-namespace harness: the server link and the peer sessions across networks like
the players' own.

It builds, in network namespaces of its own (root only):

    srv  198.51.100.10, 2001:db8:100::10   the game server and the rendezvous server (refserver),
         and a local client "L" that names the server "localhost"
    inet                                   a bridge: the internet between them
    c1   198.51.100.21                     a client host on the internet, no IPv6
    r2   198.51.100.2 | 10.2.0.1           a NAT router (nftables masquerade)
    c2   10.2.0.2                          a client host behind it
    r3   198.51.100.3 | 10.3.0.1           another NAT router
    c3   10.3.0.2                          a client host behind that
    r4   198.51.100.4 | 10.4.0.1           a symmetric NAT router (masquerade fully-random: every
    c4   10.4.0.2                          destination gets a port of its own), a peer host
    r5   198.51.100.5 | 10.5.0.1           another symmetric NAT router
    c5   10.5.0.2                          a peer host behind that

r2 and r3 keep a client's port for every destination (port-preserving), so the peers behind them
meet straight; c4 and c5 can never reach each other straight, and talk through the rendezvous
server's relay. Every client host reaches its next hop through vde_switch and wirefilter between
tap devices, which delay every frame with jitter; every host drops 27% of the UDP it receives
(nftables random drops, counted per kind of datagram), except the peers' registers and
keep-alives (straight and relayed), of which it drops every fourth of each sender's: they go
only every few seconds, and three lost in a row end a session or a registration, which 27% at
random brings about in a few runs in a hundred. All clients read a private hosts file
(bind-mounted in a mount namespace of their own) that lists "::1 localhost" first and names
the server "game.test" with both its addresses.

The timeline (ms from the start): session datagrams 0-9000; the loss counters are read at
10000 and both servers stop; they start again at 11500 and the links reconnect; session
datagrams again 12500-20000; c1's peer sessions end at 14000, and the others must drop it about
10 s of ticks later; everything ends at 27000. c1 also tries four connects that fail, one for
each reason. c4 and c5 keep only peer sessions, with each other, from start to end.

It prints what reached its peer, what was lost and the round trips, and fails when a check
fails. It exits 77 (a skip) with a line saying why when it cannot run here. Everything it makes
is removed on the way out, also when it fails.
"""
import argparse
import os
import subprocess
import sys
import time

from netns_lab import (Checks, Failure, Lab, fields, in_ns, loss_table, read, run_scenario,
                       wait_for)

LOSS_PERCENT = 27
PERIODIC_LOSS = 4  # registers and keep-alives: every fourth of each sender's (see periodic_kinds)
KEEP_ALIVE = 300
GAME_PORT = 7000
RENDEZVOUS_PORT = 7100
SILENT_PORT = 7998  # the server host drops these SYNs
CLOSED_PORT = 7999  # nothing listens here
SERVER_V4 = "198.51.100.10"
SERVER_V6 = "2001:db8:100::10"

DATAGRAMS_1 = (0, 9000)
SNAPSHOT_AT = 10000
RESTART_AT = 11500
DATAGRAMS_2 = (12500, 20000)
DEPART_AT = 14000
END_AT = 27000
IDLE_LIMIT_MS = 10000

# One-way delay of each client's link, as wirefilter takes it: base + uniform jitter, in ms.
LINK_DELAY = {"c1": (20, 5), "c2": (30, 10), "c3": (25, 10), "c4": (20, 10), "c5": (30, 5)}
CLIENT_IDS = {"c1": 1, "c2": 2, "c3": 3, "c4": 4, "c5": 5}
LINK_CLIENTS = ("c1", "c2", "c3")  # hosts that also keep a server link
# Who wants whom: every pair of the first three, and the two behind symmetric NATs.
WANTS = {"c1": ("c2", "c3"), "c2": ("c1", "c3"), "c3": ("c1", "c2"), "c4": ("c5",),
         "c5": ("c4",)}
ROUTERS = {"2": "port-preserving", "3": "port-preserving", "4": "symmetric", "5": "symmetric"}
NAMESPACES = ["srv", "inet", "c1", "r2", "c2", "r3", "c3", "r4", "c4", "r5", "c5"]


class Harness(Lab):
    def __init__(self, client, refserver):
        super().__init__("netns-harness")
        self.client = client
        self.refserver = refserver
        self.servers = []   # refserver processes of the current run
        self.clients = {}   # role -> Popen
        self.start_epoch_ms = 0

    # --- building ---

    def build(self):
        self.add_hosts([name for name in NAMESPACES if name != "inet"])
        self.add_bridge("inet")
        for host, local in [("srv", "eth0")] + [("r" + n, "wan") for n in ROUTERS]:
            self.plug_into_bridge("inet", host, local)
        self.delayed_link("c1", "eth0", "inet", "c1", LINK_DELAY["c1"])
        self.attach("inet", "c1")
        for n in ROUTERS:
            self.delayed_link("c" + n, "eth0", "r" + n, "lan", LINK_DELAY["c" + n])

        self.address("srv", "eth0", SERVER_V4 + "/24")
        self.sh("srv", "ip", "-6", "addr", "add", SERVER_V6 + "/64", "dev", "eth0", "nodad")
        self.address("c1", "eth0", "198.51.100.21/24")
        for n, kind in ROUTERS.items():
            self.nat_router("r" + n, "c" + n, int(n), kind)
        self.nft("srv", SERVER_RULES)
        for client in CLIENT_IDS:
            self.nft(client, client_rules(client))

        with open(os.path.join(self.work, "hosts"), "w") as hosts:
            hosts.write("::1 localhost ip6-localhost\n127.0.0.1 localhost\n"
                        "%s game.test\n%s game.test\n" % (SERVER_V6, SERVER_V4))
        with open(os.path.join(self.work, "nsswitch.conf"), "w") as nsswitch:
            nsswitch.write("hosts: files\n")  # no name service outside the hosts file

    # --- running ---

    def start_servers(self):
        self.servers = []
        for label, port, extra in (("game", GAME_PORT, []),
                                   ("rendezvous", RENDEZVOUS_PORT, ["--peer-timeout", "4000"])):
            log = os.path.join(self.work, "%s-%d.log" % (label, int(time.monotonic() * 1000)))
            process = subprocess.Popen(
                in_ns("srv", self.refserver, "--bind", "::", "--port", str(port),
                      "--no-commands", *extra),
                stdin=subprocess.DEVNULL, stdout=open(log, "w"), stderr=subprocess.STDOUT)
            self.servers.append(process)
            wait_for("refserver on port %d" % port,
                     lambda: "refserver listening" in read(log) or process.poll() is not None)
            if process.poll() is not None:
                raise Failure("refserver on port %d did not start: %s" % (port, read(log)))

    def stop_servers(self):
        for process in self.servers:
            process.terminate()
        for process in self.servers:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.servers = []

    def start_client(self, role, host, args):
        # A mount namespace of its own, so that the hosts file is the client's alone.
        wrapped = in_ns(host, "unshare", "-m", "--propagation", "private", "sh", "-c",
                        'mount --bind "$1" /etc/hosts && mount --bind "$2" /etc/nsswitch.conf'
                        ' && shift 2 && exec "$@"', "sh",
                        os.path.join(self.work, "hosts"), os.path.join(self.work, "nsswitch.conf"),
                        self.client, "--role", role, "--start-epoch-ms", str(self.start_epoch_ms),
                        "--end-ms", str(END_AT), *args)
        self.clients[role] = subprocess.Popen(
            wrapped, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=open(os.path.join(self.work, role + ".err"), "w"), text=True)

    def start_clients(self):
        self.start_epoch_ms = int(time.time() * 1000) + 500
        windows = ["--datagrams", "%d-%d" % DATAGRAMS_1, "--datagrams", "%d-%d" % DATAGRAMS_2]
        self.start_client("L", "srv", ["--server", "localhost:%d" % GAME_PORT, *windows])
        for role, host_id in CLIENT_IDS.items():
            args = ["--rendezvous", "game.test:%d" % RENDEZVOUS_PORT, "--id", str(host_id)]
            if role in LINK_CLIENTS:
                args += ["--server", "game.test:%d" % GAME_PORT, *windows]
            for other in WANTS[role]:
                until = DEPART_AT if "c1" in (role, other) else END_AT
                args += ["--peer", "%d@%d" % (CLIENT_IDS[other], until)]
            if role == "c1":
                args += ["--depart-ms", str(DEPART_AT),
                         "--probe", "refused=game.test:%d/1500" % CLOSED_PORT,
                         "--probe", "name_not_found=nosuch.test:%d/1500" % GAME_PORT,
                         "--probe", "unreachable=203.0.113.9:%d/1500" % GAME_PORT,
                         "--probe", "timed_out=%s:%d/1500" % (SERVER_V4, SILENT_PORT)]
            self.start_client(role, role, args)

    def sleep_until(self, ms):
        delay = self.start_epoch_ms / 1000.0 + ms / 1000.0 - time.time()
        if delay > 0:
            time.sleep(delay)

    def loss_counters(self):
        return self.counters(("srv", "c1", "c2", "c3"))

    def collect(self):
        out = {}
        deadline = time.monotonic() + 30
        for role, process in self.clients.items():
            try:
                stdout, _ = process.communicate(timeout=max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                stdout, _ = process.communicate()
                raise Failure("client %s did not end" % role)
            if process.returncode != 0:
                raise Failure("client %s exited with %d: %s" % (
                    role, process.returncode, read(os.path.join(self.work, role + ".err"))))
            out[role] = stdout.splitlines()
        return out

    def close(self):
        super().close(list(self.clients.values()) + self.servers)


# A peer message of `length` bytes as nftables matches it (@th counts bits from the start of
# the UDP header, which is 8 bytes long): its type, and the sender's id at byte 2 (101, 300,
# 204) or 6 (103), both little-endian; a relayed keep-alive (7 bytes) follows a 204's 6 bytes
# and a 103's 10.
def peer_message(type_code, id_at, peer_id, length, inner_at=None):
    def field(byte, value, size):
        raw = int.from_bytes(value.to_bytes(size, "little"), "big")
        return "@th,%d,%d 0x%0*x" % (64 + 8 * byte, 8 * size, 2 * size, raw)

    match = "udp length %d %s %s" % (8 + length, field(0, type_code, 2),
                                     field(id_at, peer_id, 4))
    if inner_at is not None:
        match += " " + field(inner_at, KEEP_ALIVE, 2)
    return match


# Registers and keep-alives, straight or relayed, are repeated only every few seconds: three of
# a sender's lost in a row make its peer drop a live session, or keep it from registering before
# its peer leaves, and a check fails by chance. These kinds lose exactly every PERIODIC_LOSS-th
# datagram of each sender instead, on each hop: about as many, never two in a row.
def periodic_kinds(host):
    kinds = []
    for role, peer_id in CLIENT_IDS.items():
        if host == "srv":
            kinds += [("udp dport %d %s" % (RENDEZVOUS_PORT, peer_message(101, 2, peer_id, 6)),
                       "register-" + role),
                      ("udp dport %d %s" % (RENDEZVOUS_PORT,
                                            peer_message(103, 6, peer_id, 17, inner_at=10)),
                       "relay-keep-alive-" + role)]
        elif role != host:
            kinds += [("udp sport != %d %s" % (GAME_PORT, peer_message(KEEP_ALIVE, 2, peer_id, 6)),
                       "keep-alive-" + role),
                      ("udp sport %d %s" % (RENDEZVOUS_PORT,
                                            peer_message(204, 2, peer_id, 13, inner_at=6)),
                       "relayed-keep-alive-" + role)]
    return kinds


# The server host: session datagrams counted per client as they arrive (L's both ways, since it
# lives here) and the rendezvous server's; and a port whose SYNs go unanswered.
SERVER_RULES = loss_table([
    ("ip6 saddr ::1 udp dport %d" % GAME_PORT, "up-L"),
    ("ip6 daddr ::1 udp sport %d" % GAME_PORT, "down-L"),
    ("ip saddr 198.51.100.21 udp dport %d" % GAME_PORT, "up-c1"),
    ("ip saddr 198.51.100.2 udp dport %d" % GAME_PORT, "up-c2"),
    ("ip saddr 198.51.100.3 udp dport %d" % GAME_PORT, "up-c3"),
    ("udp dport %d" % RENDEZVOUS_PORT, "rendezvous"),
], LOSS_PERCENT, periodic_kinds("srv"), PERIODIC_LOSS) + """
table inet filter {
  chain input { type filter hook input priority 0; tcp dport %d drop; }
}
""" % SILENT_PORT

# A client host: the session datagrams from the server, and all other UDP.
def client_rules(host):
    return loss_table([("udp sport %d" % GAME_PORT, "down"), ("meta l4proto udp", "other")],
                      LOSS_PERCENT, periodic_kinds(host), PERIODIC_LOSS)


def reports(lines, kind):
    return [fields(line) for line in lines if line.startswith("report ") and
            line.split()[2] == kind]


def min_round_trip(role):
    if role == "L":
        return 0.0
    base, jitter = LINK_DELAY[role]
    return 2.0 * (base - jitter)


def check(outputs, counters):
    checks = Checks()
    print("server link (session datagrams through %d%% loss each way)" % LOSS_PERCENT)
    for role, lines in outputs.items():
        if role != "L" and role not in LINK_CLIENTS:
            continue
        sessions = reports(lines, "link")
        summary = next((s for s in sessions if "sessions" in s), {})
        numbered = [s for s in sessions if "session" in s]
        expected_to = "::1" if role == "L" else SERVER_V4
        if not numbered:
            checks.expect(False, "%s got a session" % role)
            continue
        first = numbered[0]
        sent, delivered = int(first["sent"]), int(first["delivered"])
        if role == "L":
            up, down = counters["srv/up-L"], counters["srv/down-L"]
        else:
            up, down = counters["srv/up-" + role], counters[role + "/down"]
        print("  %s: %d sent to %s, %d dropped on the way up, %d on the way down, %d came "
              "back; round trips min/median/max %s ms at 10 ms ticks (delay applied: at least "
              "%.0f ms)" % (
                  role, sent, first["udp_to"], up, down, delivered,
                  "/".join(first.get("rtt_" + k, "-") for k in ("min", "median", "max")),
                  min_round_trip(role)))
        checks.expect(first["udp_to"] == expected_to,
                      "%s sends its datagrams where its connection went (%s)" % (role, expected_to))
        checks.expect(sent >= 100, "%s sent its datagrams (%d)" % (role, sent))
        checks.expect(delivered == sent - up - down,
                      "%s: what came back is what was sent less what was dropped" % role)
        checks.expect(int(first["distinct"]) == delivered, "%s: no datagram twice" % role)
        checks.expect(delivered == 0 or float(first["rtt_min"]) >= min_round_trip(role),
                      "%s: round trips carry the delay" % role)
        checks.expect(int(summary.get("closes", 0)) >= 1 and len(numbered) >= 2,
                      "%s saw the server go and reconnected to a new session" % role)
        checks.expect(int(summary.get("failed_%d" % 1, 0)) >= 1,
                      "%s was refused while the server was down" % role)
        checks.expect(len(numbered) >= 2 and int(numbered[-1]["delivered"]) > 0 and
                      numbered[-1]["udp_to"] == expected_to,
                      "%s has echoes in its new session" % role)

    print("connect failures")
    expected = {"refused": 1, "name_not_found": 2, "unreachable": 3, "timed_out": 4}
    probes = {p["name"]: p for p in reports(outputs["c1"], "probe")}
    for name, reason in expected.items():
        probe = probes.get(name, {})
        checks.expect(probe.get("reason") == str(reason),
                      "%s reported as reason %d (got %s after %s ms)" % (
                          name, reason, probe.get("reason"), probe.get("after_ms")))
    checks.expect(int(probes.get("timed_out", {}).get("after_ms", 0)) >= 1500,
                  "the time-out waited its 1500 ms")

    print("peer sessions (through NATs, %d%% loss at every receiver)" % LOSS_PERCENT)
    peers = {role: {p["id"]: p for p in reports(outputs[role], "peer") if "id" in p}
             for role in CLIENT_IDS}
    for role, table in peers.items():
        for other in WANTS[role]:
            other_id = CLIENT_IDS[other]
            p = table.get(str(other_id), {})
            reached = peers[other].get(str(CLIENT_IDS[role]), {}).get("answered")
            print("  %s -> %s: %s pings sent, %s reached %s and were answered, %s answers came "
                  "back; %s keep-alives or introductions heard from it; its session closed %s "
                  "times (%s of them hearing nothing); %s pings and %s answers through the relay, "
                  "relayed at the end %s; round trips min/median/max %s ms" % (
                      role, other, p.get("pings"), reached, other, p.get("pongs"),
                      p.get("heard"), p.get("closes"), p.get("unheard_closes"),
                      p.get("pings_relayed"), p.get("pongs_relayed"), p.get("relayed"),
                      "/".join(p.get("rtt_" + k, "-") for k in ("min", "median", "max"))))
            checks.expect(int(p.get("opens", 0)) >= 1,
                          "%s met %s through the rendezvous server" % (role, other))
            checks.expect(int(p.get("pongs", 0)) >= 1, "%s's data reached %s and back" % (role,
                                                                                      other))
            minimum = min_round_trip(role) + min_round_trip(other)  # both links, both ways
            checks.expect(p.get("rtt_min") is None or float(p["rtt_min"]) >= minimum,
                          "%s <-> %s round trips carry both links' delay (%.0f ms)" % (
                              role, other, minimum))
    for role in ("c2", "c3"):
        p = peers[role].get("1", {})
        close_at = int(p.get("last_close_at", -1))
        print("  %s dropped c1 %d ms after it departed, idle for %s ms of ticks" % (
            role, close_at - DEPART_AT, p.get("idle_at_close")))
        checks.expect(p.get("in_session") == "0" and DEPART_AT - 3000 < close_at and
                      close_at <= DEPART_AT + IDLE_LIMIT_MS + 3000,
                      "%s dropped the departed c1 about 10 s of ticks later" % role)
        checks.expect(int(p.get("idle_at_close", 0)) > IDLE_LIMIT_MS,
                      "%s closed c1 only past the idle limit" % role)
    for role, other in (("c2", "c3"), ("c3", "c2"), ("c4", "c5"), ("c5", "c4")):
        p = peers[role].get(str(CLIENT_IDS[other]), {})
        checks.expect(p.get("in_session") == "1" and p.get("heard_from") == "1",
                      "%s is still in session with %s at the end and hears it (keep-alives got "
                      "through)" % (role, other))
    # Behind port-preserving NATs the way is straight: relayed at most until a straight word
    # got through the loss.
    for role, other in (("c2", "c3"), ("c3", "c2")):
        p = peers[role].get(str(CLIENT_IDS[other]), {})
        relayed, pings = int(p.get("pings_relayed", 0)), int(p.get("pings", 0))
        checks.expect(p.get("relayed") == "0" and relayed < pings / 2,
                      "%s -> %s goes straight (%d of %d pings relayed)" % (role, other, relayed,
                                                                           pings))
    # Behind symmetric NATs nothing goes straight: the data goes both ways through the relay.
    for role, other in (("c4", "c5"), ("c5", "c4")):
        p = peers[role].get(str(CLIENT_IDS[other]), {})
        checks.expect(p.get("relayed") == "1" and int(p.get("pongs_relayed", 0)) >= 1 and
                      int(p.get("pings_relayed", 0)) >= 1,
                      "%s <-> %s talk through the relay" % (role, other))
    return checks.failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    parser.add_argument("--refserver", required=True)
    options = parser.parse_args()

    def scenario(harness):
        harness.build()
        harness.start_servers()
        harness.start_clients()
        harness.sleep_until(SNAPSHOT_AT)
        counters = harness.loss_counters()
        harness.stop_servers()
        harness.sleep_until(RESTART_AT)
        harness.start_servers()
        outputs = harness.collect()
        harness.stop_servers()
        return check(outputs, counters)

    def show_clients(harness):
        for role, process in harness.clients.items():
            if process.poll() is not None and process.stdout:
                print("--- %s\n%s" % (role, process.stdout.read()))

    return run_scenario(
        "netns harness",
        lambda: Harness(os.path.abspath(options.client), os.path.abspath(options.refserver)),
        scenario, show_clients)


if __name__ == "__main__":
    sys.exit(main())
