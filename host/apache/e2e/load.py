"""What the load and soak tests share: wrk with a Lua script that tallies the
answers, the filter's registry value, a large rule file, and a look at the
server's processes through /proc."""

import os
import re
import shutil
import signal
import subprocess
import time

import harness

# Tallies the answers by status and body. The bodies of the two versions come
# as arguments; anything else with status 200 is "other", and the first odd
# answer of each thread is kept as a sample. With paths given after the bodies,
# requests go round them and each path's statuses are counted as well, which
# needs one connection per thread: the answer then belongs to the last request.
TALLY_SCRIPT = r"""
local threads = {}

function setup(thread)
  table.insert(threads, thread)
end

function init(args)
  first, second, paths = args[1], args[2], {}
  for i = 3, #args do paths[#paths + 1] = args[i] end
  answers = {first = 0, second = 0, other = 0, failed = 0}
  statuses = {}
  sample = ""
  turn = 0
  -- Each thread stops after this many answers when it is set.
  limit = tonumber(os.getenv("TALLY_LIMIT") or "0")
  counted = 0
end

function request()
  if #paths == 0 then return wrk.format() end
  turn = turn % #paths + 1
  return wrk.format(nil, paths[turn])
end

function response(status, headers, body)
  if #paths > 0 then
    local key = turn .. " " .. status
    statuses[key] = (statuses[key] or 0) + 1
  end
  local kind
  if status ~= 200 then kind = "failed"
  elseif body == first then kind = "first"
  elseif body == second then kind = "second"
  else kind = "other" end
  answers[kind] = answers[kind] + 1
  counted = counted + 1
  if limit > 0 and counted >= limit then wrk.thread:stop() end
  if sample == "" and (kind == "failed" or kind == "other") then
    sample = status .. " " .. body:sub(1, 80):gsub("%s", " ")
  end
end

function done(summary, latency, requests)
  local total = {first = 0, second = 0, other = 0, failed = 0}
  local per_path = {}
  for _, thread in ipairs(threads) do
    local answers = thread:get("answers")
    for kind, count in pairs(answers) do total[kind] = total[kind] + count end
    for key, count in pairs(thread:get("statuses")) do per_path[key] = (per_path[key] or 0) + count end
    local sample = thread:get("sample")
    if sample ~= "" then io.write("sample ", sample, "\n") end
  end
  io.write(string.format("tally %d %d %d %d %d\n", summary.requests, total.first, total.second,
                         total.other, total.failed))
  local errors = summary.errors
  io.write(string.format("errors %d %d %d %d\n", errors.connect, errors.read, errors.write, errors.timeout))
  for key, count in pairs(per_path) do io.write("path ", key, " ", count, "\n") end
end
"""


class Tally:
    """What one wrk run counted."""

    def __init__(self, output):
        self.output = output
        self.samples = re.findall(r"^sample (.*)$", output, re.M)
        found = re.search(r"^tally (\d+) (\d+) (\d+) (\d+) (\d+)$", output, re.M)
        if found is None:
            raise AssertionError("wrk printed no tally:\n" + output)
        self.requests, self.first, self.second, self.other, self.failed = map(int, found.groups())
        self.socket_errors = sum(map(int, re.search(r"^errors (.*)$", output, re.M).group(1).split()))
        # (path index from 0, status) -> count
        self.by_path = {(int(index) - 1, int(status)): int(count)
                        for index, status, count in re.findall(r"^path (\d+) (\d+) (\d+)$", output, re.M)}


    @staticmethod
    def sum(tallies):
        total = Tally.__new__(Tally)
        total.output = "".join(tally.output for tally in tallies)
        total.samples = [sample for tally in tallies for sample in tally.samples]
        for name in ("requests", "first", "second", "other", "failed", "socket_errors"):
            setattr(total, name, sum(getattr(tally, name) for tally in tallies))
        total.by_path = {}
        for tally in tallies:
            for key, count in tally.by_path.items():
                total.by_path[key] = total.by_path.get(key, 0) + count
        return total


def install_wrk(install_deps):
    if shutil.which("wrk") is None:
        subprocess.run([install_deps, "wrk"], check=True, stdin=subprocess.DEVNULL)


class Wrk:
    """A bounded wrk run in the background: a fixed number of connections for a
    fixed time; every answer tallied by TALLY_SCRIPT."""

    def __init__(self, server, path, seconds, bodies, paths=(), host="host1", connections=16, threads=2,
                 requests=None):
        script = server.path("tally.lua")
        if not os.path.exists(script):
            with open(script, "w") as out:
                out.write(TALLY_SCRIPT)
        command = ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--timeout", "10s",
                   "-H", "Host: %s" % host, "-s", script,
                   "http://127.0.0.1:%d%s" % (server.port, path), "--", *bodies, *paths]
        env = dict(os.environ)
        # requests: stop after about that many, even before the time is up.
        env["TALLY_LIMIT"] = str(-(-requests // threads)) if requests else "0"
        self.limited = bool(requests)
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        stdin=subprocess.DEVNULL, env=env)

    def wait(self):
        if self.limited:
            # A thread that reached its count stops, but wrk itself waits out its
            # time unless interrupted; interrupted, it reports as at the end.
            started = False
            while self.process.poll() is None:
                threads = self._threads()
                started = started or threads > 1
                if started and threads == 1:
                    self.process.send_signal(signal.SIGINT)
                    break
                time.sleep(0.1)
        output, _ = self.process.communicate(timeout=600)
        if self.process.returncode != 0:
            raise AssertionError("wrk failed:\n" + output)
        return Tally(output)


    def _threads(self):
        try:
            return len(os.listdir("/proc/%d/task" % self.process.pid))
        except OSError:
            return 0


def register_configuration(server, config):
    """Points the registry stand-in of the filter at config."""
    registry = server.path("registry")
    value = os.path.join(registry, *harness.REGISTRY_VALUE)
    os.makedirs(os.path.dirname(value), exist_ok=True)
    with open(value, "w") as out:
        out.write(config)
    server.env["VELKORA_REGISTRY"] = registry


def rule_file(port, script, log, count=1000, host="host1"):
    """count rules, the one for /catalog last, so that a file cut short lacks it."""
    rules = [harness.rule("%s|%d/filler%04d" % (host, port, i), 1, "/filler/%d" % i) for i in range(count - 1)]
    rules.append(harness.rule("%s|%d/catalog" % (host, port), 1, script))
    return harness.config_text(rules, log)


def server_processes(server):
    """Apache's main process and its children."""
    main = server.process.pid
    children = [int(entry) for entry in os.listdir("/proc")
                if entry.isdigit() and process_status(int(entry)).get("PPid") == str(main)]
    return [main] + sorted(children)


def wait_until_idle(server, calm=5, interval=0.05, timeout=30):
    """Until no thread of the server has been running or ready to run for calm
    looks in a row: the requests and loads in progress have ended. How long that
    takes depends on the machine, so it waits rather than assumes a time."""
    deadline = time.monotonic() + timeout
    quiet = 0
    while quiet < calm:
        if time.monotonic() > deadline:
            raise AssertionError("the server did not become idle in %d s" % timeout)
        time.sleep(interval)
        quiet = 0 if any(_running(pid) for pid in server_processes(server)) else quiet + 1


def _running(pid):
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return False
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                # The state follows the command name, which is in parentheses.
                if stat.read().rsplit(")", 1)[1].split()[0] == "R":
                    return True
        except (OSError, IndexError):
            continue
    return False


def worker_processes(server):
    """The pids of Apache's children that serve requests: those with more than
    one thread (the CGI daemon has one)."""
    return [pid for pid in server_processes(server)[1:] if int(process_status(pid).get("Threads", "1")) > 1]


def process_status(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            return dict(line.split(":\t", 1) for line in status.read().splitlines() if ":\t" in line)
    except OSError:
        return {}


def resident_kilobytes(pid):
    return int(process_status(pid).get("VmRSS", "0 kB").split()[0])


def open_files(pid):
    return len(os.listdir("/proc/%d/fd" % pid))
