#!/usr/bin/python3
"""Local WebSocket server for the WebSocket client's tests (Debian's python3-websockets).

Prints the port it listens on (127.0.0.1, chosen by the system) as its first line, then
serves until its standard input closes. With --cert and --key it speaks TLS. It speaks
the subprotocols "chat" and "superchat" and permessage-deflate.

Text commands; anything else is echoed back in its own kind:
  whoami            JSON of the request path, the Origin and Sec-WebSocket-Protocol
                    headers the client sent and the subprotocol chosen
  send-text N       a text message of N bytes
  send-binary N     a binary message of the bytes 0, 1, ... 255, 0, ... (N of them)
  send-fragments    the text "abcdef" as three fragments
  close-me          the server closes with 1000 "bye"
  close-code P      the close code the connection made to path P ended with, "open"
                    while it lives, "unknown" when there was none
"""
import argparse
import asyncio
import json
import os
import ssl
import sys
import threading

import websockets

closes = {}


def text_of(count):
    return "".join(chr(ord("a") + i % 26) for i in range(count))


async def handler(ws, path=None):
    closes[ws.path] = "open"
    try:
        async for message in ws:
            if isinstance(message, bytes):
                await ws.send(message)
                continue
            command, _, argument = message.partition(" ")
            if command == "whoami":
                await ws.send(json.dumps({
                    "path": ws.path,
                    "origin": ws.request_headers.get("Origin", ""),
                    "offered": ws.request_headers.get("Sec-WebSocket-Protocol", ""),
                    "protocol": ws.subprotocol or "",
                }))
            elif command == "send-text":
                await ws.send(text_of(int(argument)))
            elif command == "send-binary":
                await ws.send(bytes(i % 256 for i in range(int(argument))))
            elif command == "send-fragments":
                await ws.send(["ab", "cd", "ef"])
            elif command == "close-me":
                await ws.close(1000, "bye")
            elif command == "close-code":
                await ws.send(closes.get(argument, "unknown"))
            else:
                await ws.send(message)
    except websockets.ConnectionClosed:
        pass
    await ws.wait_closed()
    closes[ws.path] = str(ws.close_code)


async def serve(context, ready):
    async with websockets.serve(handler, "127.0.0.1", 0, ssl=context, max_size=None,
                                subprotocols=["chat", "superchat"]) as server:
        ready(server.sockets[0].getsockname()[1])
        await asyncio.Future()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    def ready(port):
        print(port, flush=True)

    # The test holds our standard input; when it goes, so do we.
    def watch():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    asyncio.run(serve(context, ready))


if __name__ == "__main__":
    main()
