#!/usr/bin/env python3
"""A loopback HTTPS release host for the launcher's self-update tests.

Serves ROOT at the release paths:
  /CASE/releases/latest/download/NAME       -> ROOT/CASE/NAME
  /CASE/releases/download/vVERSION/NAME     -> ROOT/CASE/vVERSION/NAME, else ROOT/CASE/NAME
A file NAME.mode beside NAME makes that answer misbehave: 404, 500, closed
(the connection closes without an answer), garbage (bytes that are no HTTP),
silent (no answer for a long time), truncated (half the file, then the
connection closes, under the whole file's Content-Length) or oversized (the file followed by 2 MiB more).
Every request is logged as "GET PATH USER-AGENT". It listens on a trusted
port (--cert) and an untrusted one (--untrusted-cert), and names a refused
port where nothing listens; the three go to --ports-file as one line. It ends
by itself after --lifetime seconds.
"""
import argparse
import http.server
import os
import socket
import ssl
import sys
import threading
import time


def make_handler(root, log_path, log_lock):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def resolve(self):
            parts = self.path.split("?")[0].split("/")
            # ['', CASE, 'releases', 'latest', 'download', NAME] or
            # ['', CASE, 'releases', 'download', 'vX', NAME]
            if len(parts) != 6 or parts[2] != "releases" or ".." in parts:
                return None
            case, name = parts[1], parts[5]
            if parts[3:5] == ["latest", "download"]:
                return os.path.join(root, case, name)
            if parts[3] == "download" and parts[4].startswith("v"):
                versioned = os.path.join(root, case, parts[4], name)
                return versioned if os.path.exists(versioned) else os.path.join(root, case, name)
            return None

        def do_GET(self):
            with log_lock, open(log_path, "a") as log:
                log.write("GET %s %s\n" % (self.path, self.headers.get("User-Agent", "")))
            path = self.resolve()
            mode = ""
            if path and os.path.exists(path + ".mode"):
                with open(path + ".mode") as f:
                    mode = f.read().strip()
            if mode == "closed":
                self.close_connection = True
                self.connection.close()
                return
            if mode == "garbage":
                self.wfile.write(b"\x00\x01not an answer at all\r\n\r\n" * 4)
                self.close_connection = True
                return
            if mode == "silent":
                time.sleep(150)
                self.close_connection = True
                return
            if mode in ("404", "500"):
                self.send_error(int(mode))
                return
            if not path or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            length = len(body)
            if mode == "oversized":
                body += b"X" * (2 << 20)
                length = len(body)
            elif mode == "truncated":
                body = body[:len(body) // 2]
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(length))
            self.end_headers()
            self.wfile.write(body)
            if mode == "truncated":
                self.close_connection = True

    return Handler


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context, handler):
        self.context = context
        super().__init__(("127.0.0.1", 0), handler)

    def handle_error(self, request, client_address):
        pass  # a client that stops reading early is part of the tests

    def finish_request(self, request, client_address):
        # The handshake runs on the request's own thread, never on the accept loop.
        request.settimeout(30)
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        request.settimeout(None)
        super().finish_request(request, client_address)


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--untrusted-cert", required=True)
    parser.add_argument("--untrusted-key", required=True)
    parser.add_argument("--ports-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()

    open(args.log, "w").close()
    handler = make_handler(args.root, args.log, threading.Lock())
    servers = [TlsServer(tls_context(args.cert, args.key), handler),
               TlsServer(tls_context(args.untrusted_cert, args.untrusted_key), handler)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    refused = probe.getsockname()[1]
    probe.close()
    ports = "%d %d %d\n" % (servers[0].server_address[1], servers[1].server_address[1], refused)
    with open(args.ports_file + ".tmp", "w") as f:
        f.write(ports)
    os.replace(args.ports_file + ".tmp", args.ports_file)
    time.sleep(args.lifetime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
