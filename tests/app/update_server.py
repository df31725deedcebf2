#!/usr/bin/env python3
"""HTTPS stand-in for the maker's web server in the online update tests.

usage: update_server.py FOLDER CERT KEY

Listens on 127.0.0.1 at a free port and prints the port. A GET of /NAME answers the contents of
FOLDER/NAME.body, or 404 when there is none. Every request is appended to FOLDER/requests.log as
one JSON line: the path, the decoded query and, for a usage record, the record's raw bytes in hex
as unpacked from its data value (five-digit size, base64 of a zlib stream).
"""
import base64
import http.server
import json
import os
import ssl
import sys
import urllib.parse
import zlib

folder, cert, key = sys.argv[1:4]


def unpack(data):
    size = int(data[:5])
    raw = zlib.decompress(base64.b64decode(data[5:], validate=True))
    if len(raw) != size:
        raise ValueError("record of %d bytes announced as %d" % (len(raw), size))
    return raw.hex()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        entry = {"path": url.path, "query": query}
        if "data" in query:
            try:
                entry["record"] = unpack(query["data"][0])
            except Exception as error:  # reported to the test, which fails on it
                entry["record_error"] = str(error)
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(json.dumps(entry) + "\n")
        body_file = os.path.join(folder, url.path.lstrip("/") + ".body")
        if not os.path.isfile(body_file):
            self.send_error(404)
            return
        with open(body_file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
