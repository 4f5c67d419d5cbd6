#!/usr/bin/env python3
"""Runs the cloud steps of README.md in the order written, then asks the
server they started what a workstation would: the account's directory row
and a cloud login with the password the steps gave the operator.

Usage: readme_cloud_steps.py SOURCE_DIR BUILD_DIR
"""
import http.client
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ACCOUNT = "A001"
DATABASE = "SHOP_A"
NEW_PASSWORD = "NEWPASSWORD"


def cloud_block(readme):
    """The shell block of the README's cloud section, its lines unindented (a
    statement's continuation line keeps its place inside the quoted text)."""
    section = readme[readme.index("## Cloud mode"):]
    block = re.search(r"```sh\n(.*?)```", section, re.S).group(1)
    return [line.strip() for line in block.splitlines() if line.strip()]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def fields(*values):
    return b"".join(struct.pack("<I", len(v)) + v for v in (x.encode() for x in values))


def unpack(body):
    out, at = [], 0
    while at < len(body):
        (size,) = struct.unpack_from("<I", body, at)
        out.append(body[at + 4:at + 4 + size])
        at += 4 + size
    return out


def post(port, path, body, headers=None):
    link = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    link.request("POST", path, body, {"Content-Type": "application/octet-stream", **(headers or {})})
    answer = link.getresponse()
    return answer.status, answer.read()


def wait_listening(log, server, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(log) and "listening on" in open(log, encoding="utf-8", errors="replace").read():
            return True
        if server.poll() is not None:
            return False
        time.sleep(0.1)
    return False


def main():
    source, build = sys.argv[1], sys.argv[2]
    failures, checks = [], []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        checks.append(what)
        if not ok:
            failures.append(what)

    lines = cloud_block(open(os.path.join(source, "README.md"), encoding="utf-8").read())
    run = tempfile.mkdtemp(prefix="readme-cloud-")
    port = free_port()
    env = dict(os.environ, TESSVIK_BUILD_DIR=build)

    def concrete(line):
        line = line.replace("build/", build.rstrip("/") + "/").replace("RUN", run)
        return line.replace("'SERVER'", "'127.0.0.1'").replace("PORT", str(port))

    start = [i for i, line in enumerate(lines) if line.startswith("scripts/run-server")]
    check(len(start) == 1 and start[0] == len(lines) - 1, "the block ends by starting the server")
    if failures:
        return 1
    steps = "\n".join(concrete(line) for line in lines[:-1])
    done = subprocess.run(["bash", "-euo", "pipefail", "-c", steps], cwd=source, env=env,
                          capture_output=True, text=True)
    check(done.returncode == 0, "the steps before the server run in order: " + done.stderr.strip())

    server = subprocess.Popen(["bash", "-c", "exec " + concrete(lines[-1])], cwd=source, env=env)
    try:
        check(wait_listening(os.path.join(run, "Server.log"), server), "the server listens")
        status, body = post(port, "/directory", fields(ACCOUNT, "PV_TESSVIK"))
        answer = unpack(body)
        row = zlib.decompress(answer[1]) if status == 200 and len(answer) == 2 and answer[1] else b""
        check(status == 200 and answer[0] == b"" and any(DATABASE.encode(c) in row for c in ("utf-8", "utf-16-le")),
              "the directory gives the account's row")
        check(not os.path.exists(os.path.join(run, "Data", "PV_TESSVIK.mdf")),
              "the shipped database is not in the cloud server's data folder")
        status, _ = post(port, "/login", fields(DATABASE, "001", NEW_PASSWORD))
        check(status == 401, "a login without the account is refused")
        status, _ = post(port, "/login", fields(DATABASE, "001", "306142", ACCOUNT))
        check(status == 401, "the shipped password no longer logs in")
        status, body = post(port, "/login", fields(DATABASE, "001", NEW_PASSWORD.lower(), ACCOUNT))
        check(status == 200, "the new password logs in, typed in any letter case")
        if status == 200:
            token = unpack(body)[0].decode()
            status, body = post(port, "/method/Execsql_D", fields(DATABASE, "select 1"),
                                {"Authorization": "Bearer " + token, "X-Request-Id": "readme-cloud-1"})
            check(status == 200 and unpack(body)[:1] == [b""], "the cloud session runs a statement")
    finally:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(30)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(run, ignore_errors=True)

    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
