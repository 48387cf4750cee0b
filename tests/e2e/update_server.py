#!/usr/bin/env python3
"""A stand-in update server for the end-to-end tests, on 127.0.0.1 only.

update_server.py MODE REQUEST_FILE PORT_FILE
  MODE: a version text to answer ("9.9.9"), "own" (answer the ver= the request carried), "html" (an HTML
  page with status 200), "stall" (accept, read, answer nothing for 10 s, then close), "silent" (answer
  nothing for 60 s), "trickle" (a header byte every half second for 60 s, the headers never ending),
  "redirect" (a 302 whose header holds "200 OK", with a version as its body), or "past-length" (a
  Content-Length of 2 before the body "9.9.9").
Each request's bytes are written to REQUEST_FILE; the chosen port to PORT_FILE once listening.
"""
import os
import re
import socket
import sys
import time

mode, request_file, port_file = sys.argv[1:4]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(5)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)

while True:
    conn, _ = server.accept()
    conn.settimeout(20)
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        pass
    with open(request_file + ".tmp", "wb") as f:
        f.write(data)
    os.rename(request_file + ".tmp", request_file)
    if mode in ("stall", "silent"):
        time.sleep(10 if mode == "stall" else 60)
        conn.close()
        continue
    if mode == "trickle":
        try:
            conn.sendall(b"HTTP/1.1 200 OK\r\n")
            for _ in range(120):
                conn.sendall(b"X")
                time.sleep(0.5)
        except OSError:
            pass
        conn.close()
        continue
    if mode in ("redirect", "past-length"):
        head = (b"HTTP/1.1 302 Found\r\nX-Note: 200 OK\r\nLocation: http://127.0.0.1/\r\nContent-Length: 7\r\n\r\n"
                if mode == "redirect" else b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n")
        try:
            conn.sendall(head + b"9.9.9\r\n")
        finally:
            conn.close()
        continue
    if mode == "own":
        m = re.search(rb"[?&]ver=([^ &]*)", data)
        body = (m.group(1) if m else b"") + b"\r\n"
    elif mode == "html":
        body = b"<html><head><title>404 Not Found</title></head><body>Not Found</body></html>\r\n"
    else:
        body = mode.encode() + b"\r\n"
    head = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
    try:
        conn.sendall(head + body)
    finally:
        conn.close()
