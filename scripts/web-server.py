#!/usr/bin/env python3
"""Serves a published web folder on 127.0.0.1 for scripts/test-web.

web-server.py FOLDER RESULT: prints the port it listens on; a POST to /result
(the page's headless report) is written to RESULT.
"""
import http.server
import os
import sys

folder, result = sys.argv[1], sys.argv[2]


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def do_POST(self):
        if self.path != "/result":
            self.send_error(404)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(result + ".part", "wb") as f:
            f.write(body)
        os.replace(result + ".part", result)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
