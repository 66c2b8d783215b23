#!/usr/bin/env python3
"""A fake account server for the SDK's tests and for local runs.

Speaks the body codec of codec.py over TLS (--cert, --key) or plain HTTP, keeps
accounts, SMS codes, tokens and the notice in memory, and answers the login-side paths.
Prints its port on the first line of standard output and serves until standard input
closes. Every decoded request goes to the JSON-lines log (--log).

Control (POST, JSON, from loopback only):
  /control/next   {"path": P, ...} scripts the next reply of P: "reply" (a JSON value,
                  encoded as the path encodes), "raw" (Base64 of the exact body),
                  "status", "contentType", "delay" (seconds before answering),
                  "cut" (announce the body but close half-way), "table" (encode under
                  another key table). Replies queue per path.
  /control/sms    {"phone": N, "code": C} sets the SMS code of a phone number.
  /control/account {"name": N, "password": W} adds an account.
  /control/subaccounts {"name": N, "subs": [records]} sets the sub-accounts of an account
                  (records: "nickname", "username", "sign", "login_time", "lasttime").
A scripted reply's "location" sends that Location header (a redirect with "status").
GET of a web page path ("Agreement/...", "sdkservicesdk/...") answers a small HTML page
whose links lead to "Agreement/page1" and on to "Agreement/page2".
"""

import argparse
import base64
import hashlib
import json
import os
import secrets
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codec  # noqa: E402

FORM_PATHS = {"Sdkhome/yzm", "Index/adddllog"}
PAGE_PREFIXES = ("Agreement/", "sdkservicesdk/")
PAGE_LINKS = {"page1": "page2"}


def web_page(path):
    """A small page of the web view's: its title is its name, with one link onward."""
    name = path.split("/")[-1]
    onward = PAGE_LINKS.get(name, "page1")
    return ("<!DOCTYPE html><html><head><title>%s</title><style>p{color:red}</style></head>"
            "<body><h1>%s</h1><p>第一条 用户协议 &amp; 隐私</p>"
            "<p><a href=\"%s\">下一页</a></p></body></html>" % (name, name, onward)).encode("utf-8")
BASE = "/sdkapicoupon2/"


class State:
    def __init__(self, table, log_path):
        self.table = table
        self.log_path = log_path
        self.lock = threading.Lock()
        self.accounts = {}
        self.sms = {}
        self.tokens = {}
        self.scripted = {}
        self.notice = {"content": "欢迎来到游戏", "status": 2, "id": 7}
        self.subaccounts = {}

    def log(self, path, request):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a", encoding="utf-8") as out:
            out.write(json.dumps({"path": path, "request": request}, ensure_ascii=False) + "\n")

    def next_scripted(self, path):
        with self.lock:
            queue = self.scripted.get(path)
            return queue.pop(0) if queue else None


def login_reply(name, password, sid):
    now = str(int(time.time()))
    return {"z": 1, "b": name, "c": password, "d": hashlib.md5((name + now).encode()).hexdigest(),
            "e": now, "x": "登录成功", "sid": sid, "rz": "1", "ic": "0", "isck": "0", "frz": 0,
            "nrz": "1", "lmit": "", "url": "https://box.example/home"}


def answer(state, path, request):
    """The reply of a path to a decoded request, as a JSON value."""
    r = request if isinstance(request, dict) else {}
    with state.lock:
        if path == "login/dologin":
            name, password = r.get("z"), r.get("b")
            if name in state.accounts and state.accounts[name] == password:
                return login_reply(name, password, secrets.token_hex(8))
            return {"z": 0, "x": "账号或密码错误"}
        if path == "login/register":
            name, password = r.get("z"), r.get("b")
            if not name or name in state.accounts:
                return {"z": 0, "d": "账号已存在"}
            state.accounts[name] = password
            return {"z": 1, "b": name, "c": password, "d": "注册成功"}
        if path == "Login/telregister":
            phone, code = r.get("z"), r.get("i")
            if not phone or state.sms.get(phone) != code:
                return {"z": 0, "x": "验证码错误"}
            token = secrets.token_hex(12)
            state.tokens[token] = phone
            state.accounts.setdefault(phone, "")
            reply = login_reply(phone, "", secrets.token_hex(8))
            reply["tk"] = token
            return reply
        if path == "Login/auto_login":
            name = state.tokens.get(r.get("tk"))
            if name is None or name != r.get("z"):
                return {"z": 0, "x": "请重新登录"}
            token = secrets.token_hex(12)
            del state.tokens[r.get("tk")]
            state.tokens[token] = name
            reply = login_reply(name, "", secrets.token_hex(8))
            reply["tk"] = token
            return reply
        if path == "Sdkhome/yzm":
            phone = r.get("sj", "")
            kind = r.get("type", "")
            if kind not in ("5", "8"):
                return {"a": 0, "b": "类型错误"}
            if len(phone) != 11:
                return {"a": 0, "b": "手机号错误"}
            # A reset code (type 5) only goes to a phone that has an account.
            if kind == "5" and phone not in state.accounts:
                return {"a": 0, "b": "该手机号未绑定账号"}
            code = state.sms.get(phone) or "%06d" % secrets.randbelow(1000000)
            state.sms[phone] = code
            print("SMS code for %s: %s" % (phone, code), file=sys.stderr, flush=True)
            return {"a": 1, "b": "发送成功"}
        if path == "login/oneRegister":
            while True:
                name = "vs%06d" % secrets.randbelow(1000000)
                if name not in state.accounts:
                    return {"z": 1, "b": name}
        if path == "Sdkhome/forgetpassword":
            phone, code, password = r.get("phone", ""), r.get("yzm", ""), r.get("password", "")
            if phone not in state.accounts:
                return {"a": 0, "b": "该手机号未绑定账号"}
            if not code or state.sms.get(phone) != code:
                return {"a": 0, "b": "验证码错误"}
            state.accounts[phone] = password
            del state.sms[phone]
            return {"a": 1, "b": "密码修改成功"}
        if path == "login/xiaohao":
            subs = state.subaccounts.get(r.get("z"), [])
            if not subs:
                return {"data": [], "headimage": "", "msg": "暂无小号"}
            return {"data": [dict(sub) for sub in subs], "headimage": "", "msg": "ok"}
        if path == "login/addxiaohao":
            owner, nickname = r.get("z"), r.get("x", "")
            if not owner or not nickname:
                return {"code": 0, "msg": "名称不能为空"}
            subs = state.subaccounts.setdefault(owner, [])
            if any(sub.get("nickname") == nickname for sub in subs):
                return {"code": 0, "msg": "小号名称已存在"}
            now = str(int(time.time()))
            username = "%s_%d" % (owner, len(subs) + 1)
            subs.append({"nickname": nickname, "username": username,
                         "sign": hashlib.md5((username + now).encode()).hexdigest(),
                         "login_time": now, "lasttime": "0"})
            return {"code": 1, "msg": "添加成功", "data": [dict(sub) for sub in subs]}
        if path == "Index/adddllog":
            subs = state.subaccounts.get(r.get("username"), [])
            if not any(sub.get("username") == r.get("xh") for sub in subs):
                return {"a": 0, "b": "小号不存在"}
            for sub in subs:
                sub["lasttime"] = "1" if sub.get("username") == r.get("xh") else "0"
            return {"a": 1, "b": "ok"}
        if path == "login/idcheck":
            return {"z": 1, "b": "认证成功", "frz": 0, "nrz": "1", "lmit": ""}
        if path == "Sdkmsg/getmsg":
            return {"code": 1, "msg": "ok", "data": dict(state.notice)}
        if path == "User/setRole":
            return {"code": 1, "msg": "ok"}
        if path == "login/logout":
            return {"z": 1, "b": "ok"}
        if path == "login/setTime":
            return {"z": 1, "b": ""}
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, content_type, body, cut=False, location=None):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if cut:
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        else:
            self.wfile.write(body)
        self.close_connection = True

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def control(self, name, body):
        if self.client_address[0] != "127.0.0.1":
            self.send_body(403, "text/plain", b"loopback only")
            return
        state = self.server.state
        order = json.loads(body or b"{}")
        with state.lock:
            if name == "next":
                state.scripted.setdefault(order["path"], []).append(order)
            elif name == "sms":
                state.sms[order["phone"]] = order["code"]
            elif name == "account":
                state.accounts[order["name"]] = order["password"]
            elif name == "subaccounts":
                state.subaccounts[order["name"]] = [dict(sub) for sub in order["subs"]]
            else:
                self.send_body(404, "text/plain", b"no such control")
                return
        self.send_body(200, "application/json", b"{}")

    def handle_request(self, method):
        state = self.server.state
        parsed = urllib.parse.urlsplit(self.path)
        body = self.read_body() if method == "POST" else b""
        if parsed.path.startswith("/control/"):
            self.control(parsed.path[len("/control/"):], body)
            return
        if not parsed.path.startswith(BASE):
            self.send_body(404, "text/html", b"<html><body>not found</body></html>")
            return
        path = parsed.path[len(BASE):]
        form = path in FORM_PATHS
        try:
            # A GET (a picture, a page) carries its fields in the query only.
            if form or method == "GET":
                fields = urllib.parse.parse_qs(body.decode("utf-8") if method == "POST" else parsed.query,
                                               keep_blank_values=True)
                request = {k: v[0] for k, v in fields.items()}
            else:
                request = codec.decode(body, state.table)
        except Exception as error:  # a body the codec cannot read is logged, then refused
            state.log(path, {"undecodable": str(error)})
            self.send_body(400, "text/html", b"<html><body>bad body</body></html>")
            return
        state.log(path, request)
        scripted = state.next_scripted(path)
        if scripted is None:
            scripted = {}
        if scripted.get("delay"):
            time.sleep(float(scripted["delay"]))
        status = int(scripted.get("status", 200))
        if method == "GET" and path.startswith(PAGE_PREFIXES) and "reply" not in scripted:
            body = base64.b64decode(scripted["raw"]) if "raw" in scripted else web_page(path)
            self.send_body(status, "text/html; charset=utf-8", body, location=scripted.get("location"))
            return
        if "raw" in scripted:
            reply_body = base64.b64decode(scripted["raw"])
        else:
            reply = scripted["reply"] if "reply" in scripted else answer(state, path, request)
            if reply is None:
                self.send_body(404, "text/html", b"<html><body>no such path</body></html>")
                return
            if form:
                reply_body = json.dumps(reply, ensure_ascii=False).encode("utf-8")
            else:
                reply_body = codec.encode(reply, scripted.get("table", state.table))
        content_type = scripted.get("contentType", "application/json" if form else "text/html")
        self.send_body(status, content_type, reply_body, cut=bool(scripted.get("cut")))

    def do_POST(self):
        self.handle_request("POST")

    def do_GET(self):
        self.handle_request("GET")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True, help="the 64-character key table")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    codec.check_table(args.table)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.state = State(args.table, args.log)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
