#!/usr/bin/env python3
"""Eights across networks like the players' own: tables of bots behind NATs, on slow links that
lose packets, play their hands to the end, and every bot sees every move as the server made it.

It builds, in network namespaces of its own (root only, the pieces of netns_lab.py):

    srv  198.51.100.10                 the table server (eights-server), rendezvous and relay
    inet                               a bridge: the internet between them
    ra   198.51.100.2 | 10.2.0.1       a NAT router that keeps a client's port
    ha   10.2.0.2                      a player host behind it
    rb   198.51.100.3 | 10.3.0.1       another that keeps ports
    hb   10.3.0.2
    rc   198.51.100.4 | 10.4.0.1       a symmetric NAT router (every destination a port of its
    hc   10.4.0.2                      own)
    rd   198.51.100.5 | 10.5.0.1       another symmetric one
    hd   10.5.0.2

Every player host reaches its router through a link that delays each frame by 100 ms with up to
20 ms of jitter either way (vde_switch and wirefilter), and every host drops 5% of all the
packets it receives, TCP and UDP (nftables, counted). Each host runs one bot at each of the
TABLES tables, so every table has a player behind each router: ha and hb meet straight, and
every pair with hc or hd in it, the symmetric pair among them, talks through the server's
relay.

Checks: every bot ends its hands; no hand is abandoned; every bot's moves are the server's
moves of its table, in order, none lost and none twice; each bot hears its three mates, and by
the way the routers allow. It prints the figures, and exits 77 (a skip) with a line saying why
when it cannot run here. Everything it makes is removed on the way out, also when it fails.
"""
import argparse
import os
import subprocess
import sys
import time

from netns_lab import (Checks, Failure, Lab, fields, in_ns, loss_table, read, run_scenario,
                       wait_for)

LABEL = "netns eights"
TABLES = 3
HANDS = 2
LOSS_PERCENT = 5
DELAY = (100, 20)  # one way, each way: base and uniform jitter, ms
GAME_PORT = 7000
SERVER = "198.51.100.10"
# Player hosts: router number and kind of NAT.
HOSTS = {"ha": (2, "port-preserving"), "hb": (3, "port-preserving"), "hc": (4, "symmetric"),
         "hd": (5, "symmetric")}
STRAIGHT_PAIRS = {frozenset(("ha", "hb"))}  # every other pair is relayed
LIMIT_S = 150  # for the bots to end; two hands take some 30 s on these links


def router_of(host):
    return "r" + host[1]


class EightsLab(Lab):
    def __init__(self, client, server):
        super().__init__("netns-eights")
        self.client = client
        self.server_program = server
        self.server = None
        self.bots = {}  # (host, table) -> Popen

    def build(self):
        self.add_hosts(["srv"] + [router_of(h) for h in HOSTS] + list(HOSTS))
        self.add_bridge("inet")
        self.plug_into_bridge("inet", "srv", "eth0")
        self.address("srv", "eth0", SERVER + "/24")
        for host, (number, kind) in HOSTS.items():
            self.plug_into_bridge("inet", router_of(host), "wan")
            self.delayed_link(host, "eth0", router_of(host), "lan", DELAY)
            self.nat_router(router_of(host), host, number, kind)
        everything = [("meta l4proto tcp", "tcp"), ("meta l4proto udp", "udp")]
        for host in ["srv"] + list(HOSTS):
            self.nft(host, loss_table(everything, LOSS_PERCENT))

    def start_server(self):
        log = os.path.join(self.work, "server.log")
        self.server = subprocess.Popen(
            in_ns("srv", self.server_program, "--bind", SERVER, "--port", str(GAME_PORT),
                  "--tables", str(TABLES), "--hands", str(HANDS), "--target", "1000000",
                  "--seed", "28"),
            stdin=subprocess.PIPE, stdout=open(log, "w"), stderr=subprocess.STDOUT, text=True)
        wait_for("the table server", lambda: "listening" in read(log) or
                 self.server.poll() is not None)
        if self.server.poll() is not None:
            raise Failure("the table server did not start: " + read(log))

    def start_bots(self):
        for host in HOSTS:
            for table in range(1, TABLES + 1):
                name = "%s-%d" % (host, table)
                self.bots[(host, table)] = subprocess.Popen(
                    in_ns(host, self.client, "--bot", "--server", "%s:%d" % (SERVER, GAME_PORT),
                          "--table", str(table), "--name", name, "--give-up", "60000"),
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=open(os.path.join(self.work, name + ".err"), "w"), text=True)

    def collect(self):
        out = {}
        deadline = time.monotonic() + LIMIT_S
        for key, process in self.bots.items():
            try:
                stdout, _ = process.communicate(timeout=max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                stdout, _ = process.communicate()
                raise Failure("bot %s-%d did not end within %d s; its last lines:\n%s" % (
                    key[0], key[1], LIMIT_S, "\n".join(stdout.splitlines()[-5:])))
            out[key] = (process.returncode, stdout.splitlines())
        return out

    def stop_server(self):
        """Its counters, then quit; its lines."""
        try:
            self.server.communicate("stats\nquit\n", timeout=5)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        return read(os.path.join(self.work, "server.log")).splitlines()

    def close(self):
        super().close(list(self.bots.values()) + ([self.server] if self.server else []))


def only(lines, what):
    return [line for line in lines if line.split(" ", 1)[0] == what]


SAME = ("hand", "move", "seat", "kind", "suit", "next", "counts", "stock", "by")


def disagreement(client_moves, server_moves):
    """Where a bot's move lines part from the server's of its table; "" when they agree (a
    draw's card only where the bot saw it)."""
    for i, (mine, theirs) in enumerate(zip(client_moves, server_moves)):
        a, b = fields(mine), fields(theirs)
        hidden = a.get("kind") == "draw" and a.get("card") == "--"
        if any(a.get(k) != b.get(k) for k in SAME) or (not hidden and a["card"] != b["card"]):
            return "move %d: the bot saw '%s', the server made '%s'" % (i + 1, mine, theirs)
    if len(client_moves) != len(server_moves):
        return "the bot saw %d moves, the server made %d" % (len(client_moves),
                                                             len(server_moves))
    return ""


def check(bots, server_lines, counters):
    checks = Checks()
    # Which host sits where: the peer ids of the table lines are the bots' session ids.
    session_of = {}
    for (host, table), (_, lines) in bots.items():
        session = only(lines, "session")
        if session:
            session_of[fields(session[0])["id"]] = host

    print("the hands (%d ms one way, %d%% of all packets lost at every host)" % (
        DELAY[0], LOSS_PERCENT))
    for (host, table), (status, lines) in sorted(bots.items()):
        name = "%s-%d" % (host, table)
        server_moves = [l for l in only(server_lines, "move") if
                        fields(l).get("table") == str(table)]
        faults = []
        if status != 0 or only(lines, "end") != ["end status=finished hands=%d matches=1" % HANDS]:
            faults.append("it did not finish its hands (exit %d)" % status)
        overs = only(lines, "over")
        if len(overs) != HANDS or any(fields(o)["end"] == "abandoned" for o in overs):
            faults.append("hands ended: %s" % [fields(o)["end"] for o in overs])
        fault = disagreement(only(lines, "move"), server_moves)
        if fault:
            faults.append(fault)
        refused = [l for l in only(lines, "refusal") if fields(l).get("reason") != "seat-taken"]
        if refused:
            faults.append("refused: " + refused[0])
        checks.expect(not faults, "%s: %d hands to their end, the server's %d moves of table %d "
                      "in order, none lost or twice, none refused%s" % (
                          name, HANDS, len(server_moves), table,
                          "".join("; " + f for f in faults)))

    print("peers (hb and ha straight, every pair with hc or hd through the relay)")
    for (host, table), (_, lines) in sorted(bots.items()):
        name = "%s-%d" % (host, table)
        last_way = {}
        for line in only(lines, "peer-heard"):
            f = fields(line)
            last_way[session_of.get(f["peer"], "?")] = f["via"]
        wanted = {other: "straight" if frozenset((host, other)) in STRAIGHT_PAIRS else "relay"
                  for other in HOSTS if other != host}
        # Sessions that closed and opened again are counted, not failed: keep-alives lost in a
        # row can do that on these links.
        checks.expect(last_way == wanted, "%s hears its mates %s (heard: %s; %d peer sessions "
                      "closed)" % (name, ", ".join("%s %s" % i for i in sorted(wanted.items())),
                                   ", ".join("%s %s" % i for i in sorted(last_way.items())),
                                   len(only(lines, "peer-close"))))

    stats = fields(next((l for l in server_lines if l.startswith("stats ")), ""))
    print("  the server relayed %s datagrams (%s held back); packets dropped at the hosts: %s" % (
        stats.get("relayed"), stats.get("withheld_relays"),
        ", ".join("%s %d" % (k, v) for k, v in sorted(counters.items()))))
    checks.expect(int(stats.get("relayed", 0)) > 0, "the relay carried peer datagrams")
    checks.expect(sum(counters.values()) > 0, "the links lost packets")
    return checks.failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    parser.add_argument("--server", required=True)
    options = parser.parse_args()

    def scenario(lab):
        lab.build()
        lab.start_server()
        lab.start_bots()
        bots = lab.collect()
        counters = lab.counters(["srv"] + list(HOSTS))
        server_lines = lab.stop_server()
        return check(bots, server_lines, counters)

    return run_scenario(
        LABEL, lambda: EightsLab(os.path.abspath(options.client), os.path.abspath(options.server)),
        scenario)


if __name__ == "__main__":
    sys.exit(main())
