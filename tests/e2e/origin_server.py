#!/usr/bin/env python3
"""Pages for end-to-end tests that need two origins and slow answers, on 127.0.0.1 only: the web
app's port (local to the program) and a second, free port (remote). Both serve one folder.

  origin_server.py --root DIR --port N --reports FILE [--stop-after SECONDS]

Prints "listening <port> <remote port>" once both listen, then answers:
  GET /remote-port                    the remote port, as text
  GET /slow?ms=N&then=FILE            waits N ms, then serves FILE from the folder
  GET /slow-redirect?ms=N&to=URL      waits N ms, then redirects (302) to URL
  GET|POST /report?name=value         appends name=value (then the POST body) to the reports
Everything else is a file from the folder. It stops by itself after the time limit.
"""

import argparse
import http.server
import os
import threading
import time
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8"}


def handler_for(root, reports, remote_port, lock):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def send(self, status, body=b"", content_type="text/plain", headers=()):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)

        def serve_file(self, name):
            path = os.path.normpath(os.path.join(root, name.lstrip("/") or "index.html"))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                return self.send(404)
            with open(path, "rb") as file:
                self.send(200, file.read(), TYPES.get(os.path.splitext(path)[1], "text/plain"))

        def report(self, query, body):
            with lock, open(reports, "a") as file:
                file.write(query + body + "\n")
            self.send(204)

        def route(self, body=""):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            wait = int(query.get("ms", ["0"])[0]) / 1000
            if url.path == "/report":
                return self.report(url.query, body)
            if url.path == "/remote-port":
                return self.send(200, str(remote_port()).encode())
            if url.path == "/slow":
                time.sleep(wait)
                return self.serve_file(query["then"][0])
            if url.path == "/slow-redirect":
                time.sleep(wait)
                return self.send(302, headers=[("Location", query["to"][0])])
            return self.serve_file(url.path)

        def do_GET(self):
            self.route()

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.route(self.rfile.read(length).decode("utf-8", "replace"))

    return Handler


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--root", required=True)
    options.add_argument("--port", type=int, required=True)
    options.add_argument("--reports", required=True)
    options.add_argument("--stop-after", type=float, default=200)
    args = options.parse_args()
    root = os.path.realpath(args.root)
    lock = threading.Lock()
    servers = []
    handler = handler_for(root, args.reports, lambda: servers[1].server_address[1], lock)
    for port in (args.port, 0):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        server.daemon_threads = True
        servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("listening", servers[0].server_address[1], servers[1].server_address[1], flush=True)
    time.sleep(args.stop_after)


if __name__ == "__main__":
    main()
