"""scripts/serve as a user runs it: arguments checked before anything is made,
the demo surviving a restart on another port while an edited configuration is
kept, the terminal's signals stopping Apache, a state folder never shared or
taken over, the banner shown once Apache answers, the administration tool's
address answering in any state of the build, and the rule tester named and run
on the configuration. Each serve runs on the programs already built."""

import argparse
import base64
import fcntl
import http.client
import os
import pty
import queue
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ARGUMENTS = None
BANNER = "Velkora runs on "
DEMO = "/catalog/cat/12/page/3"


def wait_until(condition, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def apache_processes(state):
    """Pids of the Apache processes started with the state folder's configuration."""
    conf = os.path.join(state, "httpd.conf").encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                if conf in cmdline.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def get(port, path, headers=None):
    """A request; None when nothing answers."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
    try:
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        return harness.Response(response.status, {k.lower(): v for k, v in response.getheaders()},
                                response.read())
    except OSError:
        return None
    finally:
        connection.close()


def snapshot(folder):
    """Every entry below the folder with what a change would alter."""
    result = {}
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            content = None
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as source:
                    content = source.read()
            result[os.path.relpath(path, folder)] = (info.st_mode, info.st_uid, info.st_gid,
                                                     info.st_mtime_ns, content)
    return result


def _take_terminal():
    # In the child: the terminal on standard input becomes the session's.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Serve:
    """One run of scripts/serve in its own session, as from a terminal; with
    `terminal` set in a real one (a pseudo-terminal) that the test can close."""

    def __init__(self, state, port, *extra, built=None, terminal=False):
        self.state = state
        self.port = port
        command = [ARGUMENTS.serve, "--built", built or ARGUMENTS.built, "--state", state,
                   "--port", str(port), *extra]
        self.lines = queue.Queue()
        self.output = []
        self.closing = threading.Event()
        if terminal:
            self.terminal, child = pty.openpty()
            self.process = subprocess.Popen(command, stdin=child, stdout=child, stderr=child,
                                            start_new_session=True, preexec_fn=_take_terminal)
            os.close(child)
            self.reader = threading.Thread(target=self._read_terminal, daemon=True)
        else:
            self.terminal = None
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=subprocess.STDOUT, text=True, start_new_session=True)
            self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        with self.process.stdout:
            for line in self.process.stdout:
                self.lines.put(line)
        self.lines.put(None)

    def _read_terminal(self):
        pending = b""
        while not self.closing.is_set():
            if not select.select([self.terminal], [], [], 0.1)[0]:
                continue
            try:
                data = os.read(self.terminal, 4096)
            except OSError:
                break
            if not data:
                break
            pending += data.replace(b"\r\n", b"\n")
            *complete, pending = pending.split(b"\n")
            for line in complete:
                self.lines.put(line.decode(errors="replace") + "\n")
        os.close(self.terminal)
        self.lines.put(None)

    def close_terminal(self):
        self.closing.set()
        self.reader.join(timeout=30)

    def read_until(self, start, timeout=60):
        """Output lines up to one that starts with `start`; None when serve ends first."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("serve printed no line starting with %r:\n%s"
                                     % (start, "".join(self.output)))
            if line is None:
                return None
            self.output.append(line)
            if line.startswith(start):
                return line

    def started(self):
        """Waits for the whole banner; fails when serve ends instead."""
        if self.read_until(BANNER) is None or self.read_until("Apache's logs:") is None:
            raise AssertionError("serve ended:\n" + "".join(self.output))
        return self

    def signal(self, number):
        # A terminal signals its whole foreground process group.
        os.killpg(self.process.pid, number)

    def finish(self, timeout=60):
        """Waits for serve to end; its status and whole output."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("serve still runs after %d s:\n%s" % (timeout, "".join(self.output)))
        self.reader.join(timeout=30)
        while not self.lines.empty():
            line = self.lines.get_nowait()
            if line is not None:
                self.output.append(line)
        return status, "".join(self.output)

    def stop(self):
        self.signal(signal.SIGINT)
        status, output = self.finish()
        if status != 0:
            raise AssertionError("serve ended with %d:\n%s" % (status, output))
        return output

    def kill(self):
        """Leaves nothing running, whatever state the test left it in."""
        if self.process.poll() is None:
            try:
                self.signal(signal.SIGTERM)
                self.process.wait(timeout=30)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        for pid in apache_processes(self.state):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="velkora-serve-")
        os.chmod(self.scratch, 0o755)
        self.state = os.path.join(self.scratch, "state")
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.kill()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def serve(self, port, *extra, state=None, built=None, terminal=False):
        run = Serve(state or self.state, port, *extra, built=built, terminal=terminal)
        self.runs.append(run)
        return run

    def run_serve(self, state, port, *extra):
        """A serve that is expected to end by itself: its status and output."""
        return self.serve(port, *extra, state=state).finish(timeout=30)

    def authorization(self):
        """The login with the password serve made and keeps in the state folder."""
        with open(os.path.join(self.state, "auth", "admin-password")) as source:
            token = base64.b64encode(("admin:" + source.read().strip()).encode()).decode()
        return {"Authorization": "Basic " + token}

    def assertDemoRewrites(self, port):
        response = get(port, DEMO)
        self.assertIsNotNone(response, "nothing answers on port %d" % port)
        self.assertEqual(response.status, 200, response.text[:300])
        self.assertIn("cat[1]=12", response.text)
        self.assertIn("page[1]=3", response.text)

    def test_bad_arguments_are_refused_before_anything_is_made(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            busy = taken.getsockname()[1]
            not_a_folder = os.path.join(self.scratch, "file")
            with open(not_a_folder, "w") as out:
                out.write("a file\n")
            cases = [
                (["--port", "0"], "--port needs a number from 1 to 65535"),
                (["--port", "65536"], "--port needs a number from 1 to 65535"),
                (["--port", "http"], "--port needs a number from 1 to 65535"),
                (["--port"], "--port needs a number"),
                (["--port", str(busy)], "port %d is in use" % busy),
                (["--config", os.path.join(self.scratch, "missing.conf")], "no configuration file"),
                (["--state", os.path.join(not_a_folder, "state")], "cannot make the state folder"),
                (["--state", not_a_folder], "is not a folder"),
                (["--built", os.path.join(self.scratch, "no-build")], "no build folder"),
                (["--frobnicate"], "unknown argument --frobnicate"),
            ]
            for arguments, message in cases:
                with self.subTest(arguments=arguments):
                    shutil.rmtree(self.state, ignore_errors=True)
                    status, output = self.run_serve(self.state, harness.free_port(), *arguments)
                    self.assertNotEqual(status, 0, output)
                    self.assertTrue(output.startswith("serve: "), output)
                    self.assertIn(message, output)
                    self.assertNotIn(BANNER, output)
                    self.assertFalse(os.path.exists(self.state), output)

    def test_banner_only_once_apache_answers(self):
        run = self.serve(harness.free_port())
        self.assertIsNotNone(run.read_until(BANNER), "".join(run.output))
        # Asked the moment the banner shows, with no retry.
        response = get(run.port, "/")
        self.assertIsNotNone(response, "the banner came before Apache answered")
        self.assertEqual(response.status, 200)

    def test_restart_on_another_port_keeps_the_demo(self):
        # An empty folder made beforehand is taken as a new one.
        os.mkdir(self.state)
        first = self.serve(harness.free_port()).started()
        self.assertDemoRewrites(first.port)
        first.stop()
        second = self.serve(harness.free_port()).started()
        self.assertIn("http://127.0.0.1:%d%s" % (second.port, DEMO), "".join(second.output))
        self.assertDemoRewrites(second.port)
        self.assertIsNone(get(first.port, "/"))
        second.stop()

    def test_edited_configuration_is_kept(self):
        def by_editor(run, config):
            with open(config) as source:
                text = source.read()
            with open(config, "w") as out:
                out.write(text.replace("Script=/cgi-bin/dumper", "Script=/cgi-bin/dumper?edited=1"))

        def by_tool(run, config):
            headers = dict(self.authorization(), **{"Content-Type": "application/x-www-form-urlencoded"})
            connection = http.client.HTTPConnection("127.0.0.1", run.port, timeout=20)
            form = urllib.parse.urlencode({"LogFile": os.path.join(self.state, "edited.log")})
            try:
                connection.request("POST", "/cgi-bin/VelkoraConfig?Action=DoGeneral", body=form,
                                   headers=headers)
                self.assertIn("CFG file saved!", connection.getresponse().read().decode("latin-1"))
            finally:
                connection.close()

        for name, edit in (("text editor", by_editor), ("administration tool", by_tool)):
            with self.subTest(name):
                shutil.rmtree(self.state, ignore_errors=True)
                config = os.path.join(self.state, "velkora.conf")
                first = self.serve(harness.free_port()).started()
                edit(first, config)
                with open(config) as source:
                    edited = source.read()
                first.stop()
                second = self.serve(harness.free_port()).started()
                with open(config) as source:
                    self.assertEqual(source.read(), edited)
                banner = "".join(second.output)
                self.assertIn("edited, so kept as it is", banner)
                self.assertIn("none of its rules names port %d" % second.port, banner)
                second.stop()

    def test_terminal_stops_apache(self):
        cases = [
            # Closing the terminal hangs up its foreground group; the shell in
            # it hangs up its jobs.
            ("terminal closed", Serve.close_terminal),
            ("hangup", lambda run: run.signal(signal.SIGHUP)),
            ("Ctrl-C", lambda run: run.signal(signal.SIGINT)),
            ("kill", lambda run: run.signal(signal.SIGTERM)),
        ]
        for name, stop in cases:
            with self.subTest(name):
                state = os.path.join(self.scratch, name.replace(" ", "-"))
                run = self.serve(harness.free_port(), state=state, terminal=True).started()
                self.assertTrue(apache_processes(state))
                stop(run)
                status, output = run.finish()
                self.assertTrue(wait_until(lambda: not apache_processes(state)),
                                "Apache still runs: %s" % apache_processes(state))
                self.assertIsNone(get(run.port, "/"))
                self.assertEqual(status, 0, output)

    def test_second_serve_on_a_running_state_is_refused(self):
        run = self.serve(harness.free_port()).started()
        self.assertDemoRewrites(run.port)

        def logged():
            # Apache writes the access log after its answers: serve's probe and ours.
            with open(os.path.join(self.state, "logs", "access.log")) as log:
                text = log.read()
            return '"GET / HTTP' in text and DEMO in text

        self.assertTrue(wait_until(logged))
        before = snapshot(self.state)
        for port in (harness.free_port(), run.port):
            with self.subTest(port=port):
                status, output = self.run_serve(self.state, port)
                self.assertNotEqual(status, 0, output)
                self.assertIn("serve: scripts/serve already runs on %s" % self.state, output)
                self.assertEqual(snapshot(self.state), before)

        # serve killed outright leaves its Apache behind, which is named.
        os.kill(run.process.pid, signal.SIGKILL)
        run.process.wait(timeout=30)
        self.assertTrue(apache_processes(self.state))
        status, output = self.run_serve(self.state, harness.free_port())
        self.assertNotEqual(status, 0, output)
        self.assertIn("still runs without its scripts/serve", output)
        with open(os.path.join(self.state, "run", "httpd.pid")) as pid:
            self.assertIn("kill %s" % pid.read().strip(), output)
        self.assertEqual(snapshot(self.state), before)

    def test_foreign_folder_is_refused_untouched(self):
        foreign = os.path.join(self.scratch, "home")
        os.makedirs(os.path.join(foreign, "documents"))
        for relative, mode in (("notes.txt", 0o600), ("documents/letter.txt", 0o640), ("httpd.conf", 0o644)):
            with open(os.path.join(foreign, relative), "w") as out:
                out.write("mine\n")
            os.chmod(os.path.join(foreign, relative), mode)
        if os.geteuid() == 0:
            # Files of some other user, as in a home folder.
            for root, folders, files in os.walk(foreign):
                for name in folders + files:
                    os.chown(os.path.join(root, name), 4321, 4321)
        before = snapshot(foreign)
        status, output = self.run_serve(foreign, harness.free_port())
        self.assertNotEqual(status, 0, output)
        self.assertIn("not empty and was not made by scripts/serve", output)
        self.assertEqual(snapshot(foreign), before)

    def test_admin_link_answers_in_any_state_of_the_build(self):
        run = self.serve(harness.free_port()).started()
        self.assertEqual(get(run.port, "/cgi-bin/VelkoraConfig").status, 401)
        response = get(run.port, "/cgi-bin/VelkoraConfig", self.authorization())
        self.assertEqual(response.status, 200)
        self.assertIn("This is main administration tool", response.text)
        run.stop()

        # A build with only the module and the filter: the programs of the
        # earlier start go, and their addresses explain, also behind a rule.
        partial = os.path.join(self.scratch, "partial-build")
        os.mkdir(partial)
        for program in (ARGUMENTS.module, ARGUMENTS.filter):
            shutil.copy(program, partial)
        run = self.serve(harness.free_port(), built=partial).started()
        banner = "".join(run.output)
        self.assertIn("(VelkoraConfig, the administration tool, is not built in %s)" % partial, banner)
        self.assertIn("(dumper is not built in %s)" % partial, banner)
        cases = [
            ("/cgi-bin/VelkoraConfig", "The administration tool is not installed"),
            ("/cgi-bin/dumper", "dumper is not installed"),
            (DEMO, "dumper is not installed"),
        ]
        for path, message in cases:
            with self.subTest(path):
                response = get(run.port, path, self.authorization())
                self.assertEqual(response.status, 404)
                self.assertIn(message, response.text)
                self.assertIn("is not built yet", response.text)
        run.stop()

    def test_rule_tester_is_named_and_checks_the_configuration(self):
        if not ARGUMENTS.rewrite:
            self.skipTest("velkora-rewrite is not part of this build")
        run = self.serve(harness.free_port()).started()
        config = os.path.join(self.state, "velkora.conf")
        line = next(line for line in run.output if line.startswith("Rule tester:"))
        command = line.split(":", 1)[1].split()
        self.assertEqual(command[:3], [ARGUMENTS.rewrite, "--config", config])
        result = subprocess.run(command[:3] + ["127.0.0.1", str(run.port), DEMO],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, "/cgi-bin/dumper?cat=12&page=3"))
        self.assertNotIn("--check", "".join(run.output))
        run.stop()

        help_text = subprocess.run([ARGUMENTS.rewrite, "--help"], capture_output=True, text=True).stdout
        if "--check" not in help_text:
            return
        # A port after ":" cuts the rule name; serve says so and runs anyway.
        port = harness.free_port()
        bad = os.path.join(self.scratch, "bad.conf")
        with open(bad, "w") as out:
            out.write(harness.config_text([harness.rule("127.0.0.1:%d/catalog" % port, 1, "/cgi-bin/dumper")],
                                          os.path.join(self.state, "filter.log")))
        warnings = subprocess.run([ARGUMENTS.rewrite, "--check", bad], capture_output=True, text=True,
                                  timeout=30).stdout.splitlines()
        self.assertTrue(warnings)
        run = self.serve(port, "--config", bad).started()
        output = run.stop()
        for warning in warnings:
            self.assertIn("  " + warning, output)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--serve", "--built", "--module", "--filter"):
        parser.add_argument(name, required=True)
    parser.add_argument("--rewrite", default="")
    ARGUMENTS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + [argument for argument in rest if argument], verbosity=2)
