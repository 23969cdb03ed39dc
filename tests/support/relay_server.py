#!/usr/bin/env python3
"""A loopback stand-in for the relay service, for the launcher's tests.

It keeps accounts in memory and answers the account paths the way the relay
does; control paths under /_test/ reset it, list and change accounts, queue
faults for the next requests of a path, show what the launcher sent and end
it. It binds port 0 (or the port given), writes the port to --port-file once
it listens, and quits by itself after --idle seconds without a request.

Request and answer bodies are text lines "name: value". POST /report keeps
the report (201) and POST /online answers "online" with no counts; a test
scripts other answers for them with faults. On the cloud paths: "GET /cloud" lists the account's cloud saves ("cloud N" and one line
"save HASH SIZE TIME KEY" per key, "-" for a deleted one) and /cloud/save
puts (201; 409 when X-Base isn't the current hash, or "-" for none; 413 over
8 MiB; 507 past the quota), gets (200, 404) and deletes (200 leaving a
deletion mark; 409 as for puts) the save named by X-Save, the body as sent.
Reviews: POST /review keeps the signed-in account's review of a game (201;
401 for an unknown token; 400 without a game, 1 to 5 stars or a text) in
place of its earlier one; POST /review/remove takes a review away by number
(200; 401; 404 when there is none; 403 unless the account wrote it or is an
owner); GET /reviews?game=ID lists them. /_test/reviews_answer scripts the
list answer of one game (status and body_hex) until a reset.
"""
import argparse
import hashlib
import os
import secrets
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote_to_bytes, urlsplit

CLOUD_BODY_LIMIT = 0x800000


def parse_fields(body):
    fields = {}
    for line in body.decode("utf-8", "replace").split("\n"):
        name, sep, value = line.partition(": ")
        if sep and name not in fields:
            fields[name] = value
    return fields


def fields_text(pairs):
    return "".join("%s: %s\n" % (name, value) for name, value in pairs).encode()


class RelayState:
    def __init__(self):
        self.lock = threading.Lock()
        self.quit = threading.Event()
        self.reset()

    def reset(self):
        self.accounts = {}  # e-mail -> dict(username, key, role)
        self.tokens = {}  # token -> e-mail
        self.log = []  # dict(method, path, headers, body)
        self.faults = []  # dict(path, method, count, kind, status, body, ms, size)
        self.cloud = {}  # e-mail -> {key: dict(data, hash, time)}; hash "-": deleted
        self.quota = None  # bytes of stored save data per account, None: no limit
        self.reviews = {}  # game -> [dict(number, email, stars, minutes, text)]
        self.review_number = 0
        self.review_answers = {}  # game -> (status, body): scripted list answers

    def take_fault(self, method, path):
        for fault in self.faults:
            if fault["path"] != path.split("?")[0]:
                continue
            if fault["method"] and fault["method"] != method:
                continue
            fault["count"] -= 1
            if fault["count"] <= 0:
                self.faults.remove(fault)
            return dict(fault)
        return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestRelay"

    def log_message(self, format, *args):  # quiet: the tests read /_test/log
        pass

    # Every method goes through one dispatcher.
    def do_GET(self):
        self.dispatch()

    do_POST = do_PUT = do_DELETE = do_GET

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def dispatch(self):
        state = self.server.state
        self.server.touch()
        body = self.read_body()
        url = urlsplit(self.path)
        if url.path.startswith("/_test/"):
            self.control(url, body)
            return
        with state.lock:
            state.log.append({"method": self.command, "path": self.path,
                              "headers": list(self.headers.items()), "body": body})
            fault = state.take_fault(self.command, self.path)
        if fault and self.apply_fault(fault):
            return
        self.relay(url, body)

    def apply_fault(self, fault):
        """Plays one queued fault; False when the request then goes on as usual."""
        kind = fault["kind"]
        if kind != "hang" and fault["ms"]:
            # "delay" only waits; any other kind waits before it plays.
            self.server.state.quit.wait(fault["ms"] / 1000.0)
        if kind == "delay":
            return False
        if kind == "status":
            self.answer(fault["status"], fault["body"])
        elif kind == "slow":
            self.answer(429, b"slow down")
        elif kind == "hang":
            # Holds the connection without a byte until the client gives up,
            # the relay quits or two minutes have passed.
            self.server.state.quit.wait(fault["ms"] / 1000.0 if fault["ms"] else 120)
            self.close_connection = True
        elif kind == "garbage":
            self.wfile.write(b"\x00\x01 this is not HTTP at all \xff\xfe\r\n\r\n")
            self.close_connection = True
        elif kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"c" * 100)
            self.wfile.flush()
            self.close_connection = True
        elif kind == "close":
            self.close_connection = True
        elif kind == "big":
            size = fault["size"]
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"b" * 65536
            sent = 0
            try:
                while sent < size:
                    piece = chunk[: min(len(chunk), size - sent)]
                    self.wfile.write(piece)
                    sent += len(piece)
            except OSError:
                pass  # the client stopped reading
            self.close_connection = True
        else:
            self.answer(500, b"unknown fault kind")
        return True

    # The relay's account paths.
    def relay(self, url, body):
        state = self.server.state
        f = parse_fields(body)
        path = url.path
        with state.lock:
            if path == "/":
                self.answer(200, b"relay\n")
            elif path == "/report" and self.command == "POST":
                # Problem reports are kept in the log (see /_test/body).
                self.answer(201, b"stored\n")
            elif path == "/online" and self.command == "POST":
                # No counts unless a test scripts them with a "status" fault.
                self.answer(200, b"online\n")
            elif path == "/account/signup" and self.command == "POST":
                self.signup(state, f)
            elif path == "/account/signin" and self.command == "POST":
                email = f.get("email", "")
                account = state.accounts.get(email)
                if not account or account["key"] != f.get("key"):
                    self.answer(401, b"that e-mail and password don't match")
                    return
                self.signed_in(state, email, 200)
            elif path == "/account/me" and self.command == "POST":
                email = state.tokens.get(f.get("token", ""))
                if email is None:
                    self.answer(401, b"signed out")
                    return
                account = state.accounts[email]
                self.answer(200, fields_text([("username", account["username"]),
                                              ("role", account["role"])]))
            elif path == "/account/delete" and self.command == "POST":
                email = state.tokens.get(f.get("token", ""))
                if email is None:
                    self.answer(401, b"signed out")
                elif state.accounts[email]["key"] != f.get("key"):
                    self.answer(403, b"wrong password")
                else:
                    del state.accounts[email]
                    state.cloud.pop(email, None)
                    for token in [t for t, e in state.tokens.items() if e == email]:
                        del state.tokens[token]
                    self.answer(200, b"deleted\n")
            elif path == "/account/signout" and self.command == "POST":
                state.tokens.pop(f.get("token", ""), None)
                self.answer(200, b"bye\n")
            elif path == "/cloud" or path == "/cloud/save":
                self.cloud_path(state, path, body)
            elif path == "/reviews" and self.command == "GET":
                self.review_list(state, parse_qs(url.query).get("game", [""])[0])
            elif path == "/review" and self.command == "POST":
                self.review_publish(state, f, body)
            elif path == "/review/remove" and self.command == "POST":
                self.review_remove(state, f)
            else:
                self.answer(404, b"no such path")

    # The cloud paths: the account by its bearer token, the save by X-Save.
    def cloud_path(self, state, path, body):
        auth = self.headers.get("Authorization", "")
        email = state.tokens.get(auth[len("Bearer "):]) if auth.startswith("Bearer ") else None
        if email is None:
            self.answer(401, b"signed out")
            return
        saves = state.cloud.setdefault(email, {})
        if path == "/cloud":
            if self.command != "GET":
                self.answer(405, b"GET only")
                return
            lines = ["cloud %d\n" % len(saves)]
            for key, e in sorted(saves.items()):
                lines.append("save %s %d %d %s\n" % (e["hash"], len(e["data"]), e["time"], key))
            self.answer(200, "".join(lines).encode("utf-8", "surrogateescape"))
            return
        key = unquote_to_bytes(self.headers.get("X-Save", "")).decode("utf-8", "surrogateescape")
        if not key:
            self.answer(400, b"X-Save is needed")
            return
        entry = saves.get(key)
        current = entry["hash"] if entry else "-"
        if self.command == "GET":
            if entry is None or entry["hash"] == "-":
                self.answer(404, b"no such save")
            else:
                self.answer(200, entry["data"])
        elif self.command in ("PUT", "DELETE"):
            if self.headers.get("X-Base", "") != current:
                self.answer(409, b"the cloud copy changed")
                return
            if self.command == "DELETE":
                if entry is not None:
                    entry.update(hash="-", data=b"", time=int(time.time() * 1000))
                self.answer(200, b"deleted\n")
                return
            if len(body) > CLOUD_BODY_LIMIT:
                self.answer(413, b"too big")
                return
            stored = sum(len(e["data"]) for k, e in saves.items() if k != key)
            if state.quota is not None and stored + len(body) > state.quota:
                self.answer(507, b"quota")
                return
            saves[key] = {"data": body, "hash": self.headers.get("X-Hash", ""),
                          "time": int(time.time() * 1000)}
            self.answer(201, b"stored\n")
        else:
            self.answer(405, b"no such method")

    # The review paths: a text of "name: value" lines, the token among them.
    def review_list(self, state, game):
        if game in state.review_answers:
            self.answer(*state.review_answers[game])
            return
        reviews = state.reviews.get(game, [])
        average = sum(r["stars"] for r in reviews) / len(reviews) if reviews else 0.0
        lines = ["reviews %d %.2f\n" % (len(reviews), average)]
        for r in reviews:
            account = state.accounts.get(r["email"], {"username": "gone", "role": "player"})
            lines.append("review %d Player %d %d %s %s\n" % (r["stars"], r["minutes"], r["number"],
                                                             account["role"], account["username"]))
            lines.extend("> %s\n" % line for line in r["text"].split("\n"))
        self.answer(200, "".join(lines).encode("utf-8", "surrogateescape"))

    def review_publish(self, state, f, body):
        email = state.tokens.get(f.get("token", ""))
        if email is None:
            self.answer(401, b"signed out")
            return
        text = body.partition(b"\n\n")[2].decode("utf-8", "surrogateescape")
        game, stars, minutes = f.get("game", ""), f.get("stars", ""), f.get("minutes", "0")
        if not game or stars not in ("1", "2", "3", "4", "5") or not text or not minutes.isdigit():
            self.answer(400, b"game, 1 to 5 stars and a text are needed")
            return
        reviews = [r for r in state.reviews.get(game, []) if r["email"] != email]
        state.review_number += 1
        reviews.append({"number": state.review_number, "email": email, "stars": int(stars),
                        "minutes": int(minutes), "text": text})
        state.reviews[game] = reviews
        self.answer(201, b"published\n")

    def review_remove(self, state, f):
        email = state.tokens.get(f.get("token", ""))
        if email is None:
            self.answer(401, b"signed out")
            return
        reviews = state.reviews.get(f.get("game", ""), [])
        found = [r for r in reviews if str(r["number"]) == f.get("number", "")]
        if not found:
            self.answer(404, b"no such review")
        elif found[0]["email"] != email and state.accounts[email]["role"] != "owner":
            self.answer(403, b"not yours")
        else:
            reviews.remove(found[0])
            self.answer(200, b"removed\n")

    def signup(self, state, f):
        email, username, key = f.get("email", ""), f.get("username", ""), f.get("key", "")
        if not email or not username or len(key) != 64:
            self.answer(400, b"email, username and key are needed")
        elif email in state.accounts:
            self.answer(409, b"that e-mail already has an account")
        elif any(a["username"] == username for a in state.accounts.values()):
            self.answer(409, b"that username is taken")
        else:
            state.accounts[email] = {"username": username, "key": key, "role": "player"}
            self.signed_in(state, email, 201)

    def signed_in(self, state, email, status):
        token = secrets.token_hex(32)
        state.tokens[token] = email
        account = state.accounts[email]
        self.answer(status, fields_text([("token", token), ("username", account["username"]),
                                         ("role", account["role"])]))

    # Control paths.
    def control(self, url, body):
        state = self.server.state
        query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        f = parse_fields(body)
        name = url.path[len("/_test/"):]
        with state.lock:
            if name == "reset":
                state.reset()
                self.answer(200, b"reset\n")
            elif name == "accounts" and self.command == "GET":
                lines = []
                for email, a in sorted(state.accounts.items()):
                    tokens = sum(1 for e in state.tokens.values() if e == email)
                    lines.append("account: %s %s %s %s %d\n" % (email, a["username"], a["role"],
                                                              a["key"], tokens))
                self.answer(200, "".join(lines).encode())
            elif name == "accounts":  # POST: set the role of an account
                account = state.accounts.get(f.get("email", ""))
                if account is None:
                    self.answer(404, b"no such account")
                else:
                    account["role"] = f.get("role", account["role"])
                    self.answer(200, b"ok\n")
            elif name == "fault":
                body_text = f.get("body", "")
                if "body_hex" in f:
                    body_bytes = bytes.fromhex(f["body_hex"])
                else:
                    body_bytes = body_text.encode()
                state.faults.append({"path": f.get("path", ""), "method": f.get("method", ""),
                                     "count": int(f.get("count", "1")), "kind": f.get("kind", "status"),
                                     "status": int(f.get("status", "500")), "body": body_bytes,
                                     "ms": int(f.get("ms", "0")), "size": int(f.get("size", "0"))})
                self.answer(200, b"ok\n")
            elif name == "reviews_answer":  # the list answer of one game, until a reset
                state.review_answers[f.get("game", "")] = (int(f.get("status", "200")),
                                                           bytes.fromhex(f.get("body_hex", "")))
                self.answer(200, b"ok\n")
            elif name == "quota":
                state.quota = int(f["bytes"]) if f.get("bytes") else None
                self.answer(200, b"ok\n")
            elif name == "cloud_time":  # sets the cloud time of one save of an account
                entry = state.cloud.get(f.get("email", ""), {}).get(f.get("key", ""))
                if entry is None:
                    self.answer(404, b"no such save")
                else:
                    entry["time"] = int(f.get("time", "0"))
                    self.answer(200, b"ok\n")
            elif name == "cloud_data":  # the stored bytes of one save
                entry = state.cloud.get(query.get("email", ""), {}).get(query.get("key", ""))
                if entry is None:
                    self.answer(404, b"no such save")
                else:
                    self.answer(200, entry["data"])
            elif name == "log":
                lines = "".join("%s %s\n" % (e["method"], e["path"]) for e in state.log)
                self.answer(200, lines.encode())
            elif name == "body":
                # The body of the index-th request (from 0) to path.
                entries = [e for e in state.log if e["path"] == query.get("path", "")]
                index = int(query.get("index", "0"))
                if index >= len(entries):
                    self.answer(404, b"no such request")
                else:
                    self.answer(200, entries[index]["body"])
            elif name == "count":
                wanted = query.get("path", "")
                self.answer(200, b"%d" % sum(1 for e in state.log if e["path"] == wanted))
            elif name in ("last_body", "last_headers"):
                wanted = query.get("path", "")
                entries = [e for e in state.log if e["path"] == wanted]
                if not entries:
                    self.answer(404, b"no such request")
                elif name == "last_body":
                    self.answer(200, entries[-1]["body"])
                else:
                    text = "".join("%s: %s\n" % (k, v) for k, v in entries[-1]["headers"])
                    self.answer(200, text.encode())
            elif name == "pbkdf2":
                # The password key as an independent implementation makes it.
                salt = ("tessaly-wonderkin:" + f.get("email", "")).encode()
                key = hashlib.pbkdf2_hmac("sha256", f.get("password", "").encode(), salt, 600000, 32)
                self.answer(200, key.hex().encode())
            elif name == "quit":
                self.answer(200, b"bye\n")
                state.quit.set()
            else:
                self.answer(404, b"no such control path")


class RelayServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state, tls_context):
        self.state = state
        self.tls_context = tls_context
        self.last_request = time.monotonic()
        super().__init__(address, Handler)

    def touch(self):
        self.last_request = time.monotonic()

    def get_request(self):
        sock, address = super().get_request()
        if self.tls_context is not None:
            sock.settimeout(30)
            sock = self.tls_context.wrap_socket(sock, server_side=True)
            sock.settimeout(None)
        return sock, address

    def handle_error(self, request, client_address):
        pass  # TLS refusals and dropped clients are expected in the tests


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert", help="PEM certificate chain: serve HTTPS")
    parser.add_argument("--key", help="PEM private key of --cert")
    parser.add_argument("--idle", type=float, default=600, help="seconds without requests before quitting")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    state = RelayState()
    try:
        server = RelayServer((args.bind, args.port), state, context)
    except OSError as e:
        print("relay_server: can't listen on %s:%d: %s" % (args.bind, args.port, e), file=sys.stderr)
        return 2
    port = server.server_address[1]
    temp = args.port_file + ".tmp"
    with open(temp, "w") as f:
        f.write("%d\n" % port)
    os.replace(temp, args.port_file)

    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    thread.start()
    while not state.quit.wait(1.0):
        if time.monotonic() - server.last_request > args.idle:
            break
    state.quit.set()
    server.shutdown()
    server.server_close()
    try:
        os.remove(args.port_file)
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
