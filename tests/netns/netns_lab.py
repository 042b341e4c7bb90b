"""The pieces of a network built for a run, in network namespaces of its own (root only), that
the scenarios beside this file share: hosts, a bridge for the internet, NAT routers that keep a
client's port or give every destination a port of its own, delayed links with jitter
(vde_switch and wirefilter between tap devices), random loss (nftables, counted), the daemons
that carry the links, and the clean-up of all of it, also after a run that was killed outright.

Every namespace is named "cvn<pid>-<name>", so that parallel runs never meet and the next run
can tell what a dead one left behind.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
PREFIX = "cvn%d" % os.getpid()


class Failure(Exception):
    pass


def skip(reason, label="netns harness"):
    print("%s: SKIPPED: %s" % (label, reason), flush=True)
    sys.exit(SKIPPED)


def ns(name):
    return PREFIX + "-" + name


def run(args, check=True, timeout=20, **kwargs):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout, **kwargs)
    if check and done.returncode != 0:
        raise Failure("%s: %s" % (" ".join(args), done.stderr.strip() or done.returncode))
    return done.stdout


def in_ns(name, *args):
    return ["ip", "netns", "exec", ns(name)] + list(args)


def read(path):
    with open(path) as f:
        return f.read()


def wait_for(what, ready, seconds=10):
    end = time.monotonic() + seconds
    while not ready():
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


def sweep_stale():
    """Removes what a run killed before its clean-up left behind."""
    for line in run(["ip", "netns", "list"], check=False).splitlines():
        name = line.split()[0] if line.split() else ""
        found = re.match(r"cvn(\d+)-", name)
        if not found or os.path.exists("/proc/" + found.group(1)):
            continue
        for pid in run(["ip", "netns", "pids", name], check=False).split():
            try:
                os.kill(int(pid), signal.SIGKILL)
            except (ProcessLookupError, ValueError):
                pass
        run(["ip", "netns", "del", name], check=False)


def check_can_run(label="netns harness"):
    """Exits 77 with a line saying why when namespaces, nftables or the tools are not here."""
    if os.geteuid() != 0:
        skip("needs root to make network namespaces (CI runs it as root)", label)
    for tool in ("ip", "nft", "vde_switch", "wirefilter", "unshare", "mount"):
        if shutil.which(tool) is None:
            skip("%s is missing (scripts/bootstrap installs it)" % tool, label)
    if not os.path.exists("/dev/net/tun"):
        skip("no /dev/net/tun for tap devices", label)
    probe = PREFIX + "-probe"
    try:
        if subprocess.run(["ip", "netns", "add", probe], capture_output=True).returncode != 0:
            skip("this system does not let us make network namespaces", label)
        nft = subprocess.run(["ip", "netns", "exec", probe, "nft", "add", "table", "inet", "t"],
                             capture_output=True)
        if nft.returncode != 0:
            skip("nftables does not work in a network namespace here", label)
    finally:
        subprocess.run(["ip", "netns", "del", probe], capture_output=True)


def on_stop_clean_up():
    """A stop from outside (ctest's time-out) still runs the clean-up of `finally` blocks."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))


def run_scenario(label, make_lab, scenario, on_failure=None):
    """Runs one scenario from start to end and answers the exit status: 77 (a skip) where it
    cannot run here, 1 when it raises Failure or `scenario(lab)` says some check failed, else 0.
    The lab is closed however it ends; `on_failure(lab)` may print more after a Failure."""
    on_stop_clean_up()
    check_can_run(label)
    sweep_stale()
    lab = make_lab()
    started = time.monotonic()
    try:
        failed = scenario(lab)
    except Failure as error:
        print("%s: FAILED: %s" % (label, error), flush=True)
        if on_failure:
            on_failure(lab)
        return 1
    finally:
        lab.close()
    print("%s: %s in %.1f s" % (label, "FAILED" if failed else "passed",
                                time.monotonic() - started), flush=True)
    return 1 if failed else 0


# The routers: masquerade out of the WAN side, and drop what comes in on it unasked (before
# conntrack confirms it, so that an early peer datagram leaves no entry in the way). Plain
# masquerade keeps a client's port for every destination; fully-random gives each destination a
# random port of its own.
NAT_RULES = """
table ip nat {
  chain postrouting { type nat hook postrouting priority srcnat; oifname "wan" masquerade %s; }
}
table inet filter {
  chain input { type filter hook input priority 0; iifname "wan" ct state new drop; }
}
"""
NAT_KINDS = {"port-preserving": "", "symmetric": "fully-random"}


def loss_table(kinds, percent, periodic=(), every=4):
    """A table that drops `percent` of each kind of packet arriving, counting each kind.
    `kinds`: (nftables match, comment) pairs, tried in order; before them, the `periodic` pairs,
    of which exactly every `every`-th packet is dropped (never two in a row)."""
    rules = "".join(
        '    %s numgen inc mod %d %d counter drop comment "%s"\n    %s accept\n'
        % (match, every, every - 1, comment, match) for match, comment in periodic)
    rules += "".join(
        '    %s numgen random mod 100 < %d counter drop comment "%s"\n    %s accept\n'
        % (match, percent, comment, match) for match, comment in kinds)
    return ("table inet loss {\n  chain input {\n    type filter hook input priority 0;\n" +
            rules + "  }\n}\n")


class Lab:
    """The namespaces, links and daemons of one run, and their removal."""

    def __init__(self, label):
        self.work = tempfile.mkdtemp(prefix=label + "-")
        self.made = []     # namespaces made
        self.daemons = []  # vde_switch, wirefilter: (name, Popen)

    def sh(self, name, *args):
        return run(in_ns(name, *args))

    def add_hosts(self, names):
        for name in names:
            run(["ip", "netns", "add", ns(name)])
            self.made.append(name)
            self.sh(name, "ip", "link", "set", "lo", "up")

    def add_bridge(self, name):
        """A namespace holding the bridge br0: the internet between the hosts."""
        self.add_hosts([name])
        self.sh(name, "ip", "link", "add", "br0", "type", "bridge")
        self.sh(name, "ip", "link", "set", "br0", "up")

    def plug_into_bridge(self, bridge, host, local):
        """A veth from `host` (its device `local`) to a port of the bridge named `host`."""
        run(["ip", "-n", ns(host), "link", "add", local, "type", "veth", "peer", "name", host,
             "netns", ns(bridge)])
        self.attach(bridge, host)

    def attach(self, name, device):
        self.sh(name, "ip", "link", "set", device, "master", "br0")
        self.sh(name, "ip", "link", "set", device, "up")

    def address(self, name, device, cidr):
        self.sh(name, "ip", "addr", "add", cidr, "dev", device)
        self.sh(name, "ip", "link", "set", device, "up")

    def nft(self, name, rules):
        path = os.path.join(self.work, name + ".nft")
        with open(path, "w") as out:
            out.write(rules)
        self.sh(name, "nft", "-f", path)

    def nat_router(self, router, host, number, kind):
        """`router` between the bridge (wan 198.51.100.N) and `host` (10.N.0.2 behind
        10.N.0.1), a NAT of `kind` (NAT_KINDS). The link between them is the caller's."""
        self.sh(router, "sysctl", "-qw", "net.ipv4.ip_forward=1")
        self.address(router, "wan", "198.51.100.%d/24" % number)
        self.address(router, "lan", "10.%d.0.1/24" % number)
        self.address(host, "eth0", "10.%d.0.2/24" % number)
        self.sh(host, "ip", "route", "add", "default", "via", "10.%d.0.1" % number)
        self.nft(router, NAT_RULES % NAT_KINDS[kind])

    def daemon(self, label, args):
        # Their consoles read standard input: a pipe held open keeps them running.
        process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.work, label + ".log"), "w"))
        self.daemons.append((label, process))
        return process

    def delayed_link(self, client, client_device, other, other_device, delay):
        """A tap in each namespace, a vde_switch on each, and a wirefilter between them that
        delays every frame each way by `delay` = (base, jitter) ms: base + uniform jitter."""
        sockets = []
        for host, device in ((client, client_device), (other, other_device)):
            path = os.path.join(self.work, "sw-%s-%s" % (host, device))
            self.daemon("switch-" + host + "-" + device,
                        in_ns(host, "vde_switch", "--tap", device, "--sock", path))
            wait_for("the switch of " + host,
                     lambda: os.path.exists(os.path.join(path, "ctl")) and
                     run(["ip", "-n", ns(host), "link", "show", device], check=False))
            sockets.append(path)
        self.daemon("wire-" + client,
                    ["wirefilter", "-v", "%s:%s" % tuple(sockets), "-d", "%d+%dU" % delay])

    def counters(self, hosts, table="loss"):
        """The packets counted by the rules with comments in `table` of each host:
        {"host/comment": packets}."""
        found = {}
        for name in hosts:
            listing = json.loads(self.sh(name, "nft", "-j", "list", "table", "inet", table))
            for item in listing["nftables"]:
                rule = item.get("rule")
                if not rule or "comment" not in rule:
                    continue
                for expr in rule["expr"]:
                    if "counter" in expr:
                        found["%s/%s" % (name, rule["comment"])] = expr["counter"]["packets"]
        return found

    def close(self, processes=()):
        """Kills `processes` and the daemons, removes the namespaces and the work folder."""
        for process in list(processes) + [p for _, p in self.daemons]:
            if process.poll() is None:
                process.kill()
                process.wait()
        for name in reversed(self.made):
            for pid in run(["ip", "netns", "pids", ns(name)], check=False).split():
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            run(["ip", "netns", "del", ns(name)], check=False)
        shutil.rmtree(self.work, ignore_errors=True)


class Checks:
    def __init__(self):
        self.failed = []

    def expect(self, ok, what):
        print("  %s %s" % ("ok  " if ok else "FAIL", what), flush=True)
        if not ok:
            self.failed.append(what)


def fields(line):
    return dict(word.split("=", 1) for word in line.split() if "=" in word)
