"""A test SMTP server on 127.0.0.1 (aiosmtpd): STARTTLS and AUTH required
when a certificate is given. Prints its port, then keeps each message and a
line per AUTH and MAIL command in the output folder until stdin closes."""
import argparse
import json
import socket
import ssl
import sys
from pathlib import Path

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user", default="")
parser.add_argument("--password", default="")
args = parser.parse_args()
out = Path(args.out)


def record(event):
    with open(out / "events.txt", "a") as events:
        events.write(event + "\n")


class Handler:
    async def handle_MAIL(self, server, session, envelope, address, options):
        record("MAIL")
        envelope.mail_from = address
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        count = len(list(out.glob("mail-*.eml")))
        (out / f"mail-{count}.eml").write_bytes(envelope.original_content)
        (out / f"mail-{count}.json").write_text(json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos}))
        return "250 Message accepted"


def authenticate(server, session, envelope, mechanism, data):
    record("AUTH")
    ok = isinstance(data, LoginPassword) and data.login == args.user.encode() and data.password == args.password.encode()
    return AuthResult(success=ok)


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
context = None
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
controller = Controller(Handler(), hostname="127.0.0.1", port=port, tls_context=context,
                        require_starttls=context is not None, auth_require_tls=True,
                        authenticator=authenticate, auth_required=context is not None)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
