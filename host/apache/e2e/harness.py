"""Runs Apache httpd with the Velkora module for end-to-end tests.

An `Apache` starts `apache2 -DFOREGROUND` on a free port of 127.0.0.1 with a
fresh state folder made from httpd.conf.in, and always stops it again: on
`stop`, at interpreter exit, and (through the parent-death signal) even when
the test process is killed. Files that the server's children must read are
copied into the state folder, so the build folder need not be reachable by
the unprivileged user that Apache switches to when started as root.
A state folder can be kept for a look after a failure (`keep_state`).
"""

import argparse
import atexit
import ctypes
import grp
import http.client
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# Lines that Apache writes when a process died of a signal or a fatal error.
CRASH_PATTERNS = re.compile(r"exit signal|Segmentation fault|AH00052|AH00060|AH00061|child pid \d+ exit")


# Where the filter and the administration tool find the configuration file.
REGISTRY_VALUE = ("HKEY_LOCAL_MACHINE", "Software", "Quillan soft", "Velkora", "Configuration File")


def rule(name, scheme, script, **more):
    """A rule section: its name and its (kind, key, value) lines."""
    values = [("int", "Scheme", scheme), ("int", "MatchURLExactly", 1), ("string", "Script", script)]
    values += [("string", key, value) for key, value in more.items()]
    return name, values


def config_text(rules, log, disable=0):
    """A configuration file with the rules, as the tool writes one."""
    lines = ["{ MAIN:", "    (int)Disable=%d" % disable, "    (int)MatchURLExactly=0",
             "    (string)Log=%s" % log, "} MAIN;", "{ COMPURLS:"]
    for name, values in rules:
        lines.append("    { %s:" % name)
        lines += ["        (%s)%s=%s" % value for value in values]
        lines.append("    } %s;" % name)
    lines.append("} COMPURLS;")
    return "\n".join(lines) + "\n"


def parse_arguments(extra=()):
    """Reads the paths handed over by CTest; the rest goes to unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--apache", required=True)
    parser.add_argument("--modules", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--templates", required=True)
    parser.add_argument("--filter", required=True)
    for name in extra:
        parser.add_argument(name, required=True)
    arguments, rest = parser.parse_known_args()
    return arguments, [sys.argv[0]] + rest


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run_identity():
    """User and group of the children: unprivileged when started as root."""
    if os.geteuid() != 0:
        return pwd.getpwuid(os.geteuid()).pw_name, grp.getgrgid(os.getegid()).gr_name
    for name in ("www-data", "nobody"):
        try:
            entry = pwd.getpwnam(name)
            return name, grp.getgrgid(entry.pw_gid).gr_name
        except KeyError:
            continue
    raise RuntimeError("no unprivileged user for Apache's children")


def _die_with_parent():
    # PR_SET_PDEATHSIG: Apache gets SIGTERM if the test process is killed.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM, 0, 0, 0)


def fill(template, values):
    for name, value in values.items():
        template = template.replace("@%s@" % name, str(value))
    leftover = re.search(r"@[A-Z_]+@", template)
    if leftover:
        raise RuntimeError("template field %s not filled" % leftover.group(0))
    return template


class Response:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def header(self, name):
        return self.headers.get(name.lower())

    @property
    def text(self):
        return self.body.decode("latin-1")


class Apache:
    """One Apache instance. `site` is the text of site.conf (fields allowed);
    `env` adds to the environment that starts apache2."""

    def __init__(self, arguments, site="", env=None, filter_path=None, extra_ports=0):
        self.arguments = arguments
        self.site = site
        self.env = dict(env or {})
        self.filter_source = filter_path or arguments.filter
        self.extra_ports = extra_ports
        self.process = None
        self.user, self.group = run_identity()
        self.state = tempfile.mkdtemp(prefix="velkora-e2e-")
        os.chmod(self.state, 0o755)
        for folder in ("run", "logs", "htdocs", "lib", "cgi-bin"):
            os.mkdir(os.path.join(self.state, folder))
        self.filter = os.path.join(self.state, "lib", os.path.basename(self.filter_source))
        if os.path.exists(self.filter_source):
            shutil.copy(self.filter_source, self.filter)
        else:
            self.filter = self.filter_source
        self.port = None
        self.ports = []
        self.keep_state = False
        self._state_reported = False
        # Also after a failed start, when no tearDown runs.
        atexit.register(self.cleanup)

    def path(self, *parts):
        return os.path.join(self.state, *parts)

    def write(self, relative, text, mode=0o644):
        target = self.path(relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as out:
            out.write(text)
        os.chmod(target, mode)
        self._give_to_children(target)
        return target

    def _give_to_children(self, target):
        # Files written while Apache runs are replaced by its children too.
        if os.geteuid() == 0:
            shutil.chown(target, self.user, self.group)

    def install_program(self, source, name, mode=0o755):
        target = self.path("cgi-bin", name)
        shutil.copy(source, target)
        os.chmod(target, mode)
        self._give_to_children(target)
        return target

    def add_user(self, name, password):
        """Adds a user to auth/admin.htpasswd, the password file of site.conf.in."""
        htpasswd = shutil.which("htpasswd")
        if htpasswd is None:
            raise RuntimeError("htpasswd is missing (Debian package apache2-utils)")
        target = self.path("auth", "admin.htpasswd")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        create = [] if os.path.exists(target) else ["-c"]
        subprocess.run([htpasswd, *create, "-i", "-B", target, name], input=password + "\n",
                       text=True, check=True, capture_output=True)
        os.chmod(target, 0o644)
        return target

    def _values(self):
        values = {
            "STATE": self.state,
            "PORT": self.port,
            "MODULES": self.arguments.modules,
            "MODULE": os.path.abspath(self.arguments.module),
            "FILTER": self.filter,
            "USER": self.user,
            "GROUP": self.group,
        }
        for index, port in enumerate(self.ports[1:], start=2):
            values["PORT%d" % index] = port
        return values

    def _configure(self):
        with open(os.path.join(self.arguments.templates, "httpd.conf.in")) as template:
            conf = fill(template.read(), self._values())
        site = fill(self.site, self._values())
        for port in self.ports[1:]:
            site = "Listen 127.0.0.1:%d\n" % port + site
        self.write("httpd.conf", conf)
        self.write("site.conf", site)
        if os.geteuid() == 0:
            # Children write logs and test files into the state folder.
            for root, folders, files in os.walk(self.state):
                for name in folders + files:
                    shutil.chown(os.path.join(root, name), self.user, self.group)
            shutil.chown(self.state, self.user, self.group)

    def start(self, expect_failure=False, timeout=30):
        """Starts Apache; returns its console output when expect_failure is
        set and it stopped by itself, raises when it did not start."""
        for attempt in range(3):
            self.ports = [free_port() for _ in range(1 + self.extra_ports)]
            self.port = self.ports[0]
            self._configure()
            env = dict(os.environ)
            env.update(self.env)
            self.console = open(self.path("logs", "console.log"), "w+")
            self.process = subprocess.Popen(
                [self.arguments.apache, "-DFOREGROUND", "-f", self.path("httpd.conf")],
                env=env, stdin=subprocess.DEVNULL, stdout=self.console, stderr=subprocess.STDOUT,
                start_new_session=True, preexec_fn=_die_with_parent)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                if self.process.poll() is not None:
                    break
                if all(self._answers(port) for port in self.ports):
                    return None
                time.sleep(0.1)
            output = self._output()
            if self.process.poll() is None:
                self.stop()
                raise RuntimeError("Apache did not start in %d s:\n%s" % (timeout, output))
            self.process = None
            if "Address already in use" in output and attempt < 2:
                continue
            if expect_failure:
                return output
            raise RuntimeError("Apache stopped at startup:\n%s" % output)
        raise RuntimeError("no free port for Apache")

    def _answers(self, port):
        # The listeners open before the configuration is checked, so only an
        # answer shows that Apache is serving.
        try:
            self.request("/harness-probe", port=port, timeout=2)
            return True
        except (OSError, http.client.HTTPException):
            return False

    def _output(self):
        self.console.flush()
        self.console.seek(0)
        return self.console.read() + "\n" + self.error_log()

    def error_log(self):
        try:
            with open(self.path("logs", "error.log"), errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def crashes(self):
        return [line for line in self.error_log().splitlines() if CRASH_PATTERNS.search(line)]

    def stop(self):
        process, self.process = self.process, None
        if process is None:
            return
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass
        # Children and the CGI daemon share the session started for Apache.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        process.wait()

    def cleanup(self):
        self.stop()
        if self.keep_state:
            if not self._state_reported:
                print("kept the state folder %s" % self.state, file=sys.stderr)
                self._state_reported = True
            return
        shutil.rmtree(self.state, ignore_errors=True)

    def finish(self):
        """Stops and removes the server; raises when Apache reported crashes."""
        self.stop()
        crashes = self.crashes()
        self.cleanup()
        if crashes:
            raise AssertionError("Apache reported crashes:\n" + "\n".join(crashes))

    def request(self, path, headers=None, method="GET", port=None, timeout=20, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=timeout)
        try:
            connection.putrequest(method, path, skip_host=headers is not None and "Host" in headers,
                                  skip_accept_encoding=True)
            for name, value in (headers or {}).items():
                connection.putheader(name, value)
            if isinstance(body, str):
                body = body.encode("utf-8")
            if body is not None:
                connection.putheader("Content-Length", str(len(body)))
            connection.endheaders(body)
            response = connection.getresponse()
            body = response.read()
            return Response(response.status, {k.lower(): v for k, v in response.getheaders()}, body)
        finally:
            connection.close()
