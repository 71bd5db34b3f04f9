#!/usr/bin/env python3
"""Serves the built page folder with the types a browser insists on (WebAssembly above all),
and the gzipped copy the pack keeps beside a file (FILE.gz) to a browser that takes gzip. With
--https-port it serves the same folder over HTTPS too, with the certificate given: a phone's
browser keeps the page for offline play and installs it only from a secure address."""
import argparse
import functools
import http.server
import os
import ssl
import threading


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
        ".webp": "image/webp",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts or not os.path.isfile(path + ".gz"):
            return super().send_head()
        body = open(path + ".gz", "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
        self.end_headers()
        return body

    def end_headers(self):
        # The page is rebuilt often while it is worked on: always ask for the latest files.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="0.0.0.0")
    parser.add_argument("--https-port", type=int)
    parser.add_argument("--cert", help="the certificate (PEM) for --https-port")
    parser.add_argument("--key", help="its private key (PEM)")
    args = parser.parse_args()
    if args.https_port and not (args.cert and args.key):
        parser.error("--https-port needs --cert and --key")
    handler = functools.partial(PageHandler, directory=args.folder)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        if args.https_port:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.minimum_version = ssl.TLSVersion.TLSv1_2
            context.load_cert_chain(args.cert, args.key)
            secure = http.server.ThreadingHTTPServer((args.bind, args.https_port), handler)
            secure.socket = context.wrap_socket(secure.socket, server_side=True)
            threading.Thread(target=secure.serve_forever, daemon=True).start()
        server.serve_forever()


if __name__ == "__main__":
    main()
