"""Measures Apache httpd three ways and prints scripts/bench's table.

Each setup is an Apache of its own on a free port of 127.0.0.1, made with
host/apache/e2e/harness.py from httpd.conf.in beside this file, so they share
the MPM settings and differ only in site.conf:
  direct       the target file requested as it is
  filter       mod_velkora with the Velkora filter rewriting a readable URL to it
  mod_rewrite  equivalent RewriteRules rewriting the same URL to it
the last two at 1 rule and at 1,000 rules, the request matching the last rule.
Every setup must answer the target before it is measured. wrk then runs in
rounds that take the setups in turn, and each figure is the median over the
rounds: requests/s, and Apache's CPU time per request (utime + stime of every
Apache process, from /proc), since wrk shares the cores with Apache.

Exits 1 when a setup does not start or answers otherwise than the target.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

# The rule sets have the shape of config/ConfigBenchSupport.h, with every host on
# the port Apache listens on, so that each rule can be reached.
HOSTS = ["www.shop.example", "shop.example", "intranet.corp.example", "api.example", "static.example",
         "blog.example.org"]
SECTIONS = ["catalog", "books", "music", "help", "account", "news", "archive", "media"]
SHELF_SIZE = 10
TARGET = "/target.html"
TARGET_TEXT = "<html><body><p>The page every setup serves.</p></body></html>\n"
PAIRS = "/cat/12/page/3"
QUERY = "cat=12&page=3"
RULE_COUNTS = (1, 1000)


class Failure(Exception):
    """A setup that does not start or answers wrongly; its state folder is kept."""

    def __init__(self, setup, message):
        super().__init__("%s: %s" % (setup.label, message))
        self.setup = setup


def rule(index):
    """Host, path prefix and shelf number of rule number index (from 0)."""
    shelf = index // SHELF_SIZE
    path = "/%s/shelf%d" % (SECTIONS[shelf % len(SECTIONS)], shelf)
    if index % SHELF_SIZE != 0:
        path += "/item%05d" % index
    return HOSTS[shelf % len(HOSTS)], path, shelf


def filter_config(count, port):
    rules = []
    for index in range(count):
        host, path, shelf = rule(index)
        rules.append(harness.rule("%s|%d%s" % (host, port, path), 1, "%s?shelf=%d" % (TARGET, shelf)))
    return harness.config_text(rules, log="")


def rewrite_rules(count):
    """The same rules for mod_rewrite: host and port as conditions, and the two
    pairs of the request taken apart as the filter does."""
    lines = ["LoadModule rewrite_module \"@MODULES@/mod_rewrite.so\"", "RewriteEngine On"]
    for index in range(count):
        host, path, shelf = rule(index)
        lines += ["RewriteCond %%{SERVER_NAME} =%s [NC]" % host,
                  "RewriteCond %{SERVER_PORT} =@PORT@",
                  "RewriteRule \"^%s/([^/]+)/([^/]*)/([^/]+)/([^/]*)$\" \"%s?shelf=%d&$1=$2&$3=$4\" [NC,L]"
                  % (re.escape(path), TARGET, shelf)]
    return "\n".join(lines) + "\n"


class Setup:
    """One Apache and the request measured on it."""

    def __init__(self, arguments, kind, count):
        self.kind = kind
        self.count = count
        self.label = kind if kind == "direct" else "%s, %s" % (kind, plural(count, "rule"))
        self.host, path, shelf = rule(max(count, 1) - 1)
        self.readable = path + PAIRS
        self.target = "%s?shelf=%d&%s" % (TARGET, shelf, QUERY)
        site = ""
        if kind == "filter":
            site = "LoadModule velkora_module \"@MODULE@\"\nVelkoraFilter \"@FILTER@\"\n"
        elif kind == "mod_rewrite":
            site = rewrite_rules(count)
        self.server = harness.Apache(arguments, site=site)
        self.server.write("htdocs" + TARGET, TARGET_TEXT)
        self.requests_per_second = []
        self.cpu_per_request = []
        self.socket_errors = 0

    @property
    def path(self):
        return self.target if self.kind == "direct" else self.readable

    @property
    def host_header(self):
        return "%s:%d" % (self.host, self.server.port)

    def start(self):
        if self.kind == "filter":
            registry = self.server.path("registry")
            value = os.path.join(registry, *harness.REGISTRY_VALUE)
            os.makedirs(os.path.dirname(value))
            with open(value, "w") as out:
                out.write(self.server.path("velkora.conf"))
            self.server.env["VELKORA_REGISTRY"] = registry
        try:
            self.server.start()
        except RuntimeError as error:
            raise Failure(self, "did not start: %s" % error)
        if self.kind == "filter":
            # The rules name the port, known only now; until the file is there the
            # filter passes every request and tries again a second later.
            self.server.write("velkora.conf", filter_config(self.count, self.server.port))

    def check(self, in_a_row=20, timeout=20):
        """Until in_a_row answers, on fresh connections spread over the processes,
        are the target; raises when that does not come within timeout."""
        deadline = time.monotonic() + timeout
        streak = 0
        last = None
        while streak < in_a_row:
            if time.monotonic() > deadline:
                raise Failure(self, "does not answer http://%s%s with the target (last answer: %s)"
                              % (self.host_header, self.path, last))
            try:
                response = self.server.request(self.path, headers={"Host": self.host_header})
                last = "%d %r" % (response.status, response.text[:200])
                right = response.status == 200 and response.text == TARGET_TEXT
            except OSError as error:
                last = str(error)
                right = False
            streak = streak + 1 if right else 0
            if not right:
                time.sleep(0.1)

    def cpu_seconds(self):
        """CPU time of the Apache parent (with the children it reaped) and its
        living children."""
        parent = self.server.process.pid
        ticks = 0
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            fields = process_stat(entry)
            if fields is None:
                continue
            pid, ppid = int(entry), int(fields[1])
            if pid == parent:
                ticks += sum(int(value) for value in fields[11:15])
            elif ppid == parent:
                ticks += int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")

    def prime(self, options):
        """Makes every process take its first load of the filter's rules: a
        process that has none yet passes requests unchanged while its first load
        runs, so these answers are not judged."""
        if self.kind == "filter":
            run_wrk(self, options, 1, "http://127.0.0.1:%d%s" % (self.server.port, self.path))

    def measure(self, options, seconds, keep=True):
        before = self.cpu_seconds()
        result = run_wrk(self, options, seconds, "http://127.0.0.1:%d%s" % (self.server.port, self.path))
        used = self.cpu_seconds() - before
        if result["non_2xx"]:
            raise Failure(self, "answered %d requests with an error status under load" % result["non_2xx"])
        if result["requests"] == 0:
            raise Failure(self, "answered no request under load")
        if keep:
            self.requests_per_second.append(result["requests_per_second"])
            self.cpu_per_request.append(used / result["requests"] * 1e6)
            self.socket_errors += result["socket_errors"]

    def finish(self):
        try:
            self.server.finish()
        except AssertionError as error:
            raise Failure(self, str(error))


def process_stat(pid):
    """The fields of /proc/PID/stat after the command name, or None when gone."""
    try:
        with open("/proc/%s/stat" % pid) as stat:
            text = stat.read()
    except OSError:
        return None
    return text[text.rfind(")") + 2:].split()


def run_wrk(setup, options, seconds, url):
    command = ["wrk", "-t%d" % options.threads, "-c%d" % options.connections, "-d%ds" % seconds,
               "-H", "Host: %s" % setup.host_header, url]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure(setup, "wrk failed: %s %s" % (done.stdout, done.stderr))
    text = done.stdout
    requests = re.search(r"(\d+) requests in", text)
    rate = re.search(r"Requests/sec:\s*([\d.]+)", text)
    if requests is None or rate is None:
        raise Failure(setup, "cannot read wrk's output:\n%s" % text)
    non_2xx = re.search(r"Non-2xx or 3xx responses:\s*(\d+)", text)
    errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
    return {
        "requests": int(requests.group(1)),
        "requests_per_second": float(rate.group(1)),
        "non_2xx": int(non_2xx.group(1)) if non_2xx else 0,
        "socket_errors": sum(int(value) for value in errors.groups()) if errors else 0,
    }


def plural(count, word):
    return "%s %s%s" % ("{:,}".format(count), word, "" if count == 1 else "s")


def read_in_process(paths):
    """Google Benchmark's JSON results by benchmark name, the median of the
    repetitions where there are several; and the names of those that failed."""
    results = {}
    failed = []
    for path in paths:
        with open(path) as source:
            for entry in json.load(source).get("benchmarks", []):
                if entry.get("error_occurred"):
                    failed.append("%s: %s" % (entry["name"], entry.get("error_message", "")))
                elif entry.get("run_type") != "aggregate":
                    results.setdefault(entry.get("run_name", entry["name"]), entry)
                elif entry.get("aggregate_name") == "median":
                    results[entry["run_name"]] = entry
    return results, failed


_UNITS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def cpu_us(results, name):
    entry = results.get(name)
    if entry is None:
        return None
    return entry["cpu_time"] * _UNITS[entry.get("time_unit", "ns")]


def shown(value, unit="", digits=2):
    if value is None:
        return "-"
    return ("{:,.%df}" % digits).format(value) + unit


def ratio(numerator, denominator):
    if numerator is None or not denominator:
        return None
    return numerator / denominator


def median(values):
    return statistics.median(values) if values else None


def print_table(results, setups, options):
    rows = []

    def row(label, figure, note=""):
        rows.append((label, figure, note))

    rewrite = {count: cpu_us(results, "BM_Rewrite/rules:%d" % count) for count in (1, 10, 1000, 10000)}
    repetitions = max([entry.get("repetitions", 1) for entry in results.values()] or [1])
    row("In process, CPU time per call%s" % (" (median of %d runs)" % repetitions if repetitions > 1 else ""),
        "", "")
    for count, value in rewrite.items():
        row("  rewrite, %s" % plural(count, "rule"), shown(value, " us"))
    for count in (10, 10000):
        row("  unmatched request, %s" % plural(count, "rule"),
            shown(cpu_us(results, "BM_Unmatched/rules:%d" % count), " us"))
    row("  rewrite, 10 rules, filter log off", shown(cpu_us(results, "BM_RewriteLog/log:0"), " us"))
    row("  rewrite, 10 rules, filter log on", shown(cpu_us(results, "BM_RewriteLog/log:1"), " us"))
    load = {}
    for count in (1000, 10000):
        name = "BM_Load/rules:%d" % count
        load[count] = cpu_us(results, name)
        rate = results.get(name, {}).get("rules/s")
        row("  load %s" % plural(count, "rule"), shown(load[count] and load[count] / 1000, " ms", 3),
            "%s rules/s" % shown(rate, "", 0) if rate else "")

    row("Apache (median of %d round%s of %d s, wrk -t%d -c%d)"
        % (options.rounds, "" if options.rounds == 1 else "s", options.seconds, options.threads,
           options.connections), "requests/s", "Apache CPU per request")
    by_label = {}
    for setup in setups:
        by_label[(setup.kind, setup.count)] = setup
        note = shown(median(setup.cpu_per_request), " us")
        if setup.socket_errors:
            note += " (%d socket errors)" % setup.socket_errors
        row("  " + setup.label, shown(median(setup.requests_per_second), "", 0), note)

    def rps(kind, count):
        setup = by_label.get((kind, count))
        return median(setup.requests_per_second) if setup else None

    def cpu(kind, count):
        setup = by_label.get((kind, count))
        return median(setup.cpu_per_request) if setup else None

    row("Goals of issue 13", "figure", "goal")
    row("  rewrite at 10 rules", shown(rewrite[10], " us"), "at most 1 us")
    row("  rewrite at 10,000 rules / at 10 rules", shown(ratio(rewrite[10000], rewrite[10])), "at most 1.5")
    row("  load 1,000 rules", shown(load[1000] and load[1000] / 1000, " ms", 3), "at most 2 ms")
    row("  load 10,000 rules", shown(load[10000] and load[10000] / 1000, " ms", 3), "at most 20 ms")
    row("  filter / mod_rewrite throughput, 1,000 rules",
        shown(ratio(rps("filter", 1000), rps("mod_rewrite", 1000))), "at least 2.5")
    row("  filter / direct by CPU per request, 1 rule",
        shown(ratio(cpu("direct", 0), cpu("filter", 1))), "at least 0.97 (direct CPU / filter CPU)")

    width = max(len(label) for label, _, _ in rows) + 2
    figure_width = max(len(figure) for _, figure, _ in rows) + 2
    for label, figure, note in rows:
        if not label.startswith(" "):
            print()
        print(("%-*s%*s  %s" % (width, label, figure_width, figure, note)).rstrip())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--apache", required=True)
    parser.add_argument("--modules", required=True)
    parser.add_argument("--module", required=True, help="mod_velkora.so")
    parser.add_argument("--filter", required=True, help="libVelkora.so")
    parser.add_argument("--templates", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--in-process", nargs="*", default=[], help="Google Benchmark JSON files")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=10, help="of wrk per setup and round")
    parser.add_argument("--warmup", type=int, default=2, help="seconds of wrk per setup before the rounds")
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--connections", type=int, default=16)
    options = parser.parse_args()
    if shutil.which("wrk") is None:
        print("apache_bench: wrk is missing (Debian package wrk)", file=sys.stderr)
        return 1

    results, failed = read_in_process(options.in_process)
    if failed:
        for line in failed:
            print("apache_bench: the benchmark %s" % line, file=sys.stderr)
        return 1

    setups = [Setup(options, "direct", 0)]
    for count in RULE_COUNTS:
        setups += [Setup(options, "filter", count), Setup(options, "mod_rewrite", count)]
    try:
        for setup in setups:
            setup.start()
        for setup in setups:
            setup.prime(options)
            setup.check()
            setup.measure(options, options.warmup, keep=False)
        for number in range(options.rounds):
            print("round %d of %d" % (number + 1, options.rounds), file=sys.stderr)
            for setup in setups:
                setup.measure(options, options.seconds)
        # Still the target after the load, and no process died on the way.
        for setup in setups:
            setup.check(in_a_row=5)
        for setup in setups:
            setup.finish()
    except Failure as failure:
        print("apache_bench: %s" % failure, file=sys.stderr)
        failure.setup.server.keep_state = True
        return 1
    finally:
        for setup in setups:
            setup.server.cleanup()
    print_table(results, setups, options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
