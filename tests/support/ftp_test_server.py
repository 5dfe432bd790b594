"""A pyftpdlib FTP server on loopback for the FTP tests, with faults on request.

Binds 127.0.0.1 on a port the system chooses and prints that port on the first line of its
output. Runs until it is killed. Start it with Debian's interpreter (/usr/bin/python3), which
sees the python3-pyftpdlib package.

    ftp_test_server.py --root DIR [--user U --password P] [--log FILE] [faults...]

Faults:
    --rate BYTES          data connections move at most BYTES per second (both directions)
    --cut-retr MODE       RETR sends half the file, closes the data connection and answers
                          "226" (MODE 226) or "426" (MODE 426)
    --refuse-dele TEXT    DELE of a path holding TEXT is answered "550"
    --listings FILE       JSON object: an FTP path -> listing text sent for LIST of that path
                          as it stands; a key ending in "/**" serves its folder and every
                          path below it
    --no-epsv             EPSV is refused, so that a client falls back to PASV
    --masquerade ADDR     PASV replies name ADDR instead of the server's own address
    --close-after CMD     the server closes the control connection 0.2 s after it answered the
                          first CMD command (a lost connection) and logs "-- closed"
    --refuse-stor TEXT    STOR of a path holding TEXT is answered "553"
    --stall-list TEXT     LIST of a path holding TEXT is never answered (the server stalls; the
                          control connection stays open)
    --login-reply TEXT    PASS is answered with TEXT as it stands (a hostile server's refusal)
    --perm PERMS          the user's pyftpdlib permissions (default "elradfmwMT"; without "w"
                          the user may not store: STOR is answered "550 Not enough privileges.")
    --drop-stor BYTES     once the first STOR has received at least BYTES, the server closes its
                          control and data connections without a reply and logs "-- dropped";
                          what it received stays in the file
    --exit-on-drop        with --drop-stor: the server ends at the drop, so that nothing answers
                          a new login
"""

import argparse
import json
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", default="user")
    p.add_argument("--password", default="secret")
    p.add_argument("--log")
    p.add_argument("--rate", type=int, default=0)
    p.add_argument("--cut-retr", choices=["226", "426"])
    p.add_argument("--refuse-dele")
    p.add_argument("--listings")
    p.add_argument("--no-epsv", action="store_true")
    p.add_argument("--masquerade")
    p.add_argument("--close-after")
    p.add_argument("--refuse-stor")
    p.add_argument("--stall-list")
    p.add_argument("--login-reply")
    p.add_argument("--perm", default="elradfmwMT")
    p.add_argument("--drop-stor", type=int, default=0)
    p.add_argument("--exit-on-drop", action="store_true")
    args = p.parse_args()

    listings = {}
    if args.listings:
        with open(args.listings, encoding="utf-8") as f:
            listings = json.load(f)
    closed = []
    log = open(args.log, "a", buffering=1, encoding="utf-8") if args.log else None

    def canned(ftp_path):
        if ftp_path in listings:
            return listings[ftp_path]
        for key, text in listings.items():
            if key.endswith("/**"):
                folder = key[:-3]
                if ftp_path == folder or ftp_path.startswith(folder + "/"):
                    return text
        return None

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if log:
                log.write("PASS ******\n" if cmd == "PASS" else line + "\n")
            if cmd == "PASS" and args.login_reply:
                self.respond(args.login_reply)
                return
            super().pre_process_command(line, cmd, arg)
            if args.close_after and cmd == args.close_after and not closed:
                closed.append(cmd)

                def drop():
                    if log:
                        log.write("-- closed\n")
                    self.close()

                self.ioloop.call_later(0.2, drop)

        def ftp_LIST(self, path):
            if args.stall_list and args.stall_list in self.fs.fs2ftp(path):
                return None  # no reply, no data: the client waits
            text = canned(self.fs.fs2ftp(path))
            if text is None:
                return super().ftp_LIST(path)
            data = text.encode("utf-8")
            self.push_dtp_data(BufferedIteratorProducer(iter([data])), isproducer=True, cmd="LIST")
            return path

        def ftp_RETR(self, file):
            if not args.cut_retr:
                return super().ftp_RETR(file)
            try:
                with open(file, "rb") as f:
                    whole = f.read()
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            half = whole[: len(whole) // 2]
            if args.cut_retr == "226":
                self.push_dtp_data(half, cmd="RETR")
                return file
            # Send half, then drop the data connection and report the abort.
            handler = self

            class Cut:
                def __init__(self):
                    self.sent = False

                def more(self):
                    if not self.sent:
                        self.sent = True
                        return half
                    handler.data_channel.close()
                    handler.respond("426 Connection closed; transfer aborted.")
                    return b""

            self.push_dtp_data(Cut(), isproducer=True, cmd="RETR")
            return file

        def ftp_STOR(self, file, mode="w"):
            if args.refuse_stor and args.refuse_stor in file:
                self.respond("553 Could not create file.")
                return None
            return super().ftp_STOR(file, mode)

        def ftp_DELE(self, path):
            if args.refuse_dele and args.refuse_dele in path:
                self.respond("550 Permission denied.")
                return None
            return super().ftp_DELE(path)

        def ftp_EPSV(self, line):
            if args.no_epsv:
                self.respond("500 EPSV not understood.")
                return
            return super().ftp_EPSV(line)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm=args.perm)
    Handler.authorizer = authorizer
    Handler.abstracted_fs = AbstractedFS
    Handler.use_gmt_times = True
    Handler.auth_failed_timeout = 0.1
    Handler.permit_foreign_addresses = False
    if args.masquerade:
        Handler.masquerade_address = args.masquerade
    if args.rate:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.rate
        dtp.write_limit = args.rate
        Handler.dtp_handler = dtp
    if args.drop_stor:
        dropped = []

        class DroppingDTP(Handler.dtp_handler):
            def handle_read(self):
                super().handle_read()
                if self.receive and not dropped and self.tot_bytes_received >= args.drop_stor:
                    dropped.append(True)
                    if self.file_obj is not None:
                        self.file_obj.flush()
                    if log:
                        log.write("-- dropped\n")
                    self.cmd_channel.close()  # closes the data connection too, with no reply
                    if args.exit_on_drop:
                        os._exit(0)

            handle_read_event = handle_read

        Handler.dtp_handler = DroppingDTP
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
