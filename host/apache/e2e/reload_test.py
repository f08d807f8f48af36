"""Apache with the filter under a bounded wrk load while its 1,000-rule
configuration is replaced every 50 ms: by rename, by writing in place as an
editor does, and in quick pairs of saves. Every answer is 200 and comes from
one of the two versions, once the writes stop every process serves the last
one, and Apache's error log stays empty."""

import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import load  # noqa: E402

ARGUMENTS = None
HOST = "host1"
PATH = "/catalog/cat/1"
BODIES = {"a.txt": "version A", "b.txt": "version B of the rules"}

# Which process answered each request.
SITE = """
LogFormat "%P \\"%r\\"" probes
CustomLog "@STATE@/logs/probes.log" probes
"""


class ReloadUnderLoadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        load.install_wrk(ARGUMENTS.install_deps)
        cls.server = harness.Apache(ARGUMENTS, site=SITE)
        server = cls.server
        for name, body in BODIES.items():
            server.write("htdocs/" + name, body)
        cls.config = server.path("velkora.conf")
        cls.log = server.path("filter.log")
        load.register_configuration(server, cls.config)
        server.start()
        # Rule names hold the port, known once Apache runs.
        cls.texts = {name: load.rule_file(server.port, "/" + name, cls.log).encode() for name in BODIES}

    @classmethod
    def tearDownClass(cls):
        cls.server.finish()

    def setUp(self):
        self.save("a.txt")
        self.wait_until_served("a.txt")
        self.error_log_start = len(self.server.error_log())

    def tearDown(self):
        self.assertEqual(self.server.error_log()[self.error_log_start:], "")

    # Ways of writing the configuration.

    def save(self, version):
        """As the administration tool saves: a whole new file renamed over the old."""
        temporary = self.config + ".new"
        with open(temporary, "wb") as out:
            out.write(self.texts[version])
        # Owned by the children's user, as a file of theirs is, so they may lease it.
        self.server._give_to_children(temporary)
        os.replace(temporary, self.config)

    def write_in_place(self, version, rounds=4, pause=0.003):
        """As some editors and scripts do: truncate, then write in several chunks."""
        text = self.texts[version]
        chunk = len(text) // rounds + 1
        descriptor = os.open(self.config, os.O_WRONLY | os.O_TRUNC)
        try:
            for start in range(0, len(text), chunk):
                os.write(descriptor, text[start:start + chunk])
                time.sleep(pause)
        finally:
            os.close(descriptor)

    # Observing.

    def get(self, path=PATH):
        return self.server.request(path, headers={"Host": HOST})

    def wait_until_served(self, version, in_a_row=60, timeout=20):
        deadline = time.monotonic() + timeout
        streak = 0
        while streak < in_a_row:
            self.assertLess(time.monotonic(), deadline, "%s never served" % version)
            response = self.get()
            streak = streak + 1 if (response.status, response.text) == (200, BODIES[version]) else 0

    def probe_every_process(self, version, limit=3000):
        """One request at a time, each on a fresh connection, until every server
        process answered some: each process's next requests after the writes.
        Returns (probes, processes, probes not answered from version)."""
        workers = set(load.worker_processes(self.server))
        log_start = os.path.getsize(self.server.path("logs", "probes.log"))
        wrong = []
        for number in range(1, limit + 1):
            response = self.get("/catalog/probe/%d" % number)
            if (response.status, response.text) != (200, BODIES[version]):
                wrong.append((response.status, response.text[:80]))
            if number % 50 == 0 and workers <= self.probed_processes(log_start):
                break
        probed = self.probed_processes(log_start)
        self.assertLessEqual(workers, probed, "probes did not reach every server process")
        return number, len(probed), wrong

    def probed_processes(self, log_start):
        with open(self.server.path("logs", "probes.log")) as log:
            log.seek(log_start)
            return {int(line.split()[0]) for line in log if "/catalog/probe/" in line}

    def after_the_writes(self, version):
        """Probes once the load and the loads it started have ended, since a
        request that comes while its process loads goes on with the rules before."""
        load.wait_until_idle(self.server)
        return self.probe_every_process(version)

    def check(self, name, writes, tallies, probes, processes, wrong):
        tally = load.Tally.sum(tallies)
        print("%s: %d writes, %d requests (%d A, %d B), %d non-200, %d from neither version, "
              "%d socket errors; after the writes %d of %d probes reaching %d processes wrong"
              % (name, writes, tally.requests, tally.first, tally.second, tally.failed, tally.other,
                 tally.socket_errors, wrong, probes, processes), file=sys.stderr)
        self.assertEqual((tally.failed, tally.other, tally.socket_errors), (0, 0, 0), tally.samples[:5])
        self.assertEqual(wrong, 0)
        self.assertEqual(self.server.crashes(), [])

    def replace_every_50ms(self, name, write, seconds=4):
        """Writes the two versions in turn under load, then probes every process."""
        wrk = load.Wrk(self.server, PATH, seconds + 1, [BODIES["a.txt"], BODIES["b.txt"]])
        time.sleep(0.5)
        writes, version = 0, "a.txt"
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            writes += 1
            version = ("a.txt", "b.txt")[writes % 2]
            write(version)
            time.sleep(0.05)
        tally = wrk.wait()
        probes, processes, wrong = self.after_the_writes(version)
        self.check(name, writes, [tally], probes, processes, len(wrong))

    # The phases.

    def test_replaced_by_rename(self):
        self.replace_every_50ms("rename", self.save)

    def test_written_in_place(self):
        self.replace_every_50ms("in place", self.write_in_place)

    def test_saves_in_quick_pairs(self):
        # The second save comes while processes may still load the first; a
        # process that kept the first is found by the probes after the pair.
        trials = 40
        seed = int(time.time())
        pick = random.Random(seed)
        tallies, stale_trials, all_probes, all_wrong, fewest = [], 0, 0, 0, None
        for trial in range(trials):
            first, second = ("b.txt", "a.txt") if trial % 2 else ("a.txt", "b.txt")
            wrk = load.Wrk(self.server, PATH, 1, [BODIES["a.txt"], BODIES["b.txt"]])
            time.sleep(0.3)
            self.save(first)
            time.sleep(pick.uniform(0, 0.1))
            self.save(second)
            tallies.append(wrk.wait())
            probes, processes, wrong = self.after_the_writes(second)
            all_probes += probes
            all_wrong += len(wrong)
            stale_trials += 1 if wrong else 0
            fewest = processes if fewest is None else min(fewest, processes)
        print("pairs: %d trials (seed %d), %d left a process on the first save" % (trials, seed, stale_trials),
              file=sys.stderr)
        self.check("pairs", trials * 2, tallies, all_probes, fewest, all_wrong)


if __name__ == "__main__":
    ARGUMENTS, argv = harness.parse_arguments(["--install-deps"])
    unittest.main(argv=argv, verbosity=2)
