"""About 100,000 mixed requests against Apache with the filter (rewritten,
unmatched, and long URLs on both sides of the filter's URL limit): the server
processes' memory and open files stay flat."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import load  # noqa: E402

ARGUMENTS = None
HOST = "host1"
TARGET = "soak target"
# The filter reads at most 2047 characters of a URL; a longer one passes unchanged.
URL_LIMIT = 2047

# The same children from the first sample to the last: none recycled after a
# number of connections, all started at once and none stopped for being idle
# (150 workers of 25 threads, more spare threads allowed than there are).
SITE = """
MaxConnectionsPerChild 0
StartServers 6
MinSpareThreads 25
MaxSpareThreads 150
"""

# A process's resident memory may grow this much from the sample after the
# warm-up to the last one. The warm-up has run every kind of request, so what
# still grows is the allocator's and Apache's pools settling as more threads
# take their share: up to about 500 kB in our runs. A leak of 100 bytes per
# request would add about 1.6 MB to each of the 6 processes over 100,000
# requests spread evenly. Open files must come back to the same count.
RSS_TOLERANCE_KB = 1024


def long_path(prefix, length):
    return prefix + "x" * (length - len(prefix))


class SoakTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        load.install_wrk(ARGUMENTS.install_deps)
        cls.server = harness.Apache(ARGUMENTS, site=SITE)
        server = cls.server
        server.write("htdocs/target.txt", TARGET)
        server.write("htdocs/static.txt", TARGET)
        cls.config = server.path("velkora.conf")
        load.register_configuration(server, cls.config)
        server.start()
        port = server.port
        rules = [harness.rule("%s|%d/filler%03d" % (HOST, port, i), 1, "/filler/%d" % i) for i in range(200)]
        rules += [harness.rule("%s|%d/catalog" % (HOST, port), 1, "/target.txt"),
                  harness.rule("%s|%d/files" % (HOST, port), 3, "/target.txt?kind=file", SubURLVar="path")]
        server.write("velkora.conf", harness.config_text(rules, server.path("filter.log")))

    @classmethod
    def tearDownClass(cls):
        cls.server.finish()

    # Each path with the status it must get.
    MIX = [
        ("/catalog/cat/12/page/3", 200),
        ("/files/docs/a.txt", 200),
        ("/static.txt", 200),
        ("/nothing/here?q=1", 404),
        (long_path("/catalog/cat/", URL_LIMIT), 200),
        (long_path("/catalog/cat/", URL_LIMIT + 1), 404),
        (long_path("/files/", 4000), 404),
    ]

    def run_mix(self, requests, check=True):
        # One connection per thread, so that each answer meets the path of its request.
        wrk = load.Wrk(self.server, "/", 600, [TARGET, ""], paths=[path for path, _ in self.MIX],
                       host=HOST, requests=requests, connections=4, threads=4)
        tally = wrk.wait()
        self.assertEqual(tally.socket_errors, 0, tally.output)
        for index, (path, status) in enumerate(self.MIX if check else ()):
            got = {answer: count for (where, answer), count in tally.by_path.items() if where == index}
            self.assertEqual(list(got), [status], "%s...: %s" % (path[:40], got))
        return tally

    def sample(self):
        """pid -> (resident kB, open files) of each server process, once the
        connections of the last run are closed."""
        load.wait_until_idle(self.server)
        previous = None
        for _ in range(20):
            current = {pid: (load.resident_kilobytes(pid), load.open_files(pid))
                       for pid in load.server_processes(self.server)}
            if previous is not None and all(current[pid][1] == previous.get(pid, (0, -1))[1] for pid in current):
                return current
            previous = current
            time.sleep(0.5)
        return current

    def test_memory_and_open_files_stay_flat(self):
        # Each process loads the rules, written after Apache started, with its
        # first request, and requests that come meanwhile pass unchanged; so the
        # answers count from the soak on.
        warm_up = self.run_mix(10_000, check=False)
        before = self.sample()
        soak = self.run_mix(100_000)
        after = self.sample()
        print("soak: %d requests after %d of warm-up; process: resident kB before -> after, open files"
              % (soak.requests, warm_up.requests), file=sys.stderr)
        for pid in sorted(before):
            if pid in after:
                print("  %d: %d -> %d kB (%+d), %d -> %d files"
                      % (pid, before[pid][0], after[pid][0], after[pid][0] - before[pid][0], before[pid][1],
                         after[pid][1]), file=sys.stderr)
        self.assertEqual(sorted(after), sorted(before), "server processes came or went")
        for pid in before:
            self.assertLessEqual(after[pid][0] - before[pid][0], RSS_TOLERANCE_KB, "pid %d" % pid)
            self.assertEqual(after[pid][1], before[pid][1], "open files of pid %d" % pid)
        self.assertEqual(self.server.crashes(), [])


if __name__ == "__main__":
    ARGUMENTS, argv = harness.parse_arguments(["--install-deps"])
    unittest.main(argv=argv, verbosity=2)
