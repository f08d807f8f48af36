"""Apache set up as scripts/serve does it, for the administration tool's
end-to-end tests: site.conf.in with its password, dumper and VelkoraConfig
with the pictures beside them, a registry stand-in naming the configuration
file that both the filter and the tool use."""

import base64
import glob
import os
import secrets

import harness

USER = "admin"
TOOL = "/cgi-bin/VelkoraConfig"
# The paths CTest hands over besides those of harness.parse_arguments.
ARGUMENT_NAMES = ("--dumper", "--admin", "--pictures")


class AdminSite:
    def __init__(self, arguments):
        with open(os.path.join(arguments.templates, "site.conf.in")) as site:
            self.server = server = harness.Apache(arguments, site=site.read())
        self.password = secrets.token_urlsafe(12)
        server.install_program(arguments.dumper, "dumper")
        server.install_program(arguments.admin, "VelkoraConfig")
        self.pictures = sorted(glob.glob(os.path.join(arguments.pictures, "*.gif")))
        if not self.pictures:
            raise RuntimeError("no pictures in %s" % arguments.pictures)
        for picture in self.pictures:
            server.install_program(picture, os.path.basename(picture), mode=0o644)
        server.add_user(USER, self.password)
        self.config = server.path("velkora.conf")
        self.log = server.path("filter.log")
        registry = server.path("registry")
        self.registry_value = os.path.join(registry, *harness.REGISTRY_VALUE)
        server.write(os.path.relpath(self.registry_value, server.state), self.config)
        server.env["VELKORA_REGISTRY"] = registry
        # Rules name the port, which is known once Apache runs.
        self.write_config([])
        server.start()

    @property
    def port(self):
        return self.server.port

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.port

    def rule_name(self, path):
        """The name the tool gives a rule for 127.0.0.1 on this port."""
        return "127.0.0.1|%d/%s" % (self.port, path)

    def write_config(self, rules, disable=0):
        self.server.write("velkora.conf", harness.config_text(rules, self.log, disable))

    def read(self, path):
        with open(path) as source:
            return source.read()

    def authorization(self, password=None):
        token = "%s:%s" % (USER, self.password if password is None else password)
        return "Basic " + base64.b64encode(token.encode()).decode()

    def tool(self, query="", form=None, headers=None, login=True):
        """Asks the tool; a form (text, already encoded) makes it a POST."""
        headers = dict(headers or {})
        if login:
            headers.setdefault("Authorization", self.authorization())
        if form is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        return self.server.request(TOOL + query, headers=headers or None,
                                   method="GET" if form is None else "POST", body=form)
