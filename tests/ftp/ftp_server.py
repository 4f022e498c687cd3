#!/usr/bin/python3
"""A private FTP server for the tests: one user with a home folder, on 127.0.0.1 and a free port.

Usage: ftp_server.py HOME USER PASSWORD [PEERS]
Prints the port on the first line once it listens, and serves until it is terminated. With PEERS, the
address of every client that connects is appended to that file, one per line.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class PeerLoggingHandler(FTPHandler):
    peers = None

    def on_connect(self):
        if self.peers:
            with open(self.peers, "a") as out:
                out.write(self.remote_ip + "\n")


def main():
    home, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elr")
    handler = PeerLoggingHandler
    handler.peers = sys.argv[4] if len(sys.argv) > 4 else None
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0  # answer a wrong password at once
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
