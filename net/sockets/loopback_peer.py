#!/usr/bin/env python3
"""Peers for the guest socket tests, on 127.0.0.3 at ephemeral ports.

loopback_peer.py COMMAND [ARGS...] starts
  - a TCP server that answers each connection with the address it saw the
    connection come from ("127.0.0.2:49152\\n") and closes it,
  - a UDP echo server that sends every datagram back to where it came from,
then runs COMMAND with GV_NET_PEER_TCP and GV_NET_PEER_UDP set to their
ports, and exits with COMMAND's exit code. The servers stop with it.
"""
import os
import socket
import subprocess
import sys
import threading

HOST = "127.0.0.3"


def serve_tcp(listener):
    while True:
        try:
            conn, (address, port) = listener.accept()
        except OSError:
            return
        with conn:
            try:
                conn.sendall(f"{address}:{port}\n".encode())
            except OSError:
                pass


def serve_udp(sock):
    while True:
        try:
            data, source = sock.recvfrom(65536)
            sock.sendto(data, source)
        except OSError:
            continue


def main():
    if len(sys.argv) < 2:
        print("usage: loopback_peer.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind((HOST, 0))
    listener.listen(16)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind((HOST, 0))
    threading.Thread(target=serve_tcp, args=(listener,), daemon=True).start()
    threading.Thread(target=serve_udp, args=(udp,), daemon=True).start()
    env = dict(os.environ)
    env["GV_NET_PEER_TCP"] = str(listener.getsockname()[1])
    env["GV_NET_PEER_UDP"] = str(udp.getsockname()[1])
    return subprocess.call(sys.argv[1:], env=env)


if __name__ == "__main__":
    sys.exit(main())
