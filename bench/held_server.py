#!/usr/bin/env python3
"""A house-ad server on loopback that takes every request and never answers it.

The window then has a request out for as long as the game's own timeout (30 s) allows:
what it costs to wait for an answer. Prints its port, then holds each connection open;
it ends by itself after --seconds (default 600) or when killed.

    bench/held_server.py [--seconds S]
"""
import argparse, socket, sys, threading, time


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=600)
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []

    def take():
        while True:
            connection, _ = listener.accept()
            held.append(connection)  # read nothing, answer nothing

    threading.Thread(target=take, daemon=True).start()
    time.sleep(args.seconds)
    sys.exit(0)


if __name__ == "__main__":
    main()
