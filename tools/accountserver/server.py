#!/usr/bin/env python3
"""A fake account server for the SDK's tests and for local runs.

Speaks the body codec of codec.py over TLS (--cert, --key) or plain HTTP, keeps
accounts, SMS codes, tokens and the notice in memory, and answers the login-side paths.
Prints its port on the first line of standard output and serves until standard input
closes. Every decoded request goes to the JSON-lines log (--log) with its path, method,
Content-Type and keys; the values of secrets (passwords, SMS codes, ID-card numbers, login
tokens) are masked unless --log-secrets is given, for tests whose throw-away accounts check
what the client sent.
SMS codes are never printed.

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
  /control/pay    {"name": N, ...} sets what the pay paths answer that account: "methods"
                  (codes, or entries with "z" and "d"), "ttb", "djq", "xingbi", "discount"
                  (a key left out is left out of the reply), "coupons" (records), and for
                  its orders "refuse" (a message) or "covered" (true: the "11" reply);
                  "settle" (true): balance payments take their amount from "ttb" (coins),
                  "djq" or "xingbi" and are refused with "z" -2 when it is short.
  /control/paid   {"order": X} marks an order paid, as its pay page's link does.
  /control/home   {"name": N, ...} sets fields of the account's "sdkhome/index" data: the
                  "uinfo" keys ("avatar", "vippic", "paypic", "nicename", "money", "djq",
                  "starcoin", "id_card", "weidu") and "coupon" ({"money", "count"}); "phone"
                  binds a phone, as "Sdkhome/bdtel" does ("" unbinds).
  /control/messages {"name": N, "messages": [entries], "pageSize": K} sets the account's
                  messages ("id", "title", "content", "addtime", "url", "status"), K a page.
User centre: "Sdkhome/yzm" type "4" sends a binding code to an 11-digit phone, type "7" an
unbinding code to the phone bound to "username"; "Sdkhome/myxiaohao" lists the account's
sub-accounts, "Sdkhome/editxiaohao" renames one. The task page "Agreement/rw" (a GET) checks
its "sign" against MD5("username=U&appkey=K&logintime=T") with the web-tab key (--tab-key)
and the decoded query values; the log entry and the page say "sign_matched".
Orders: web and official WeChat orders answer the address of this server's pay page
"Pay/page?order=X" (X the request's "x"); its "完成支付" link ("Pay/settle?order=X") marks
the order paid. App orders and coin top-ups answer a signed "key=value&..." order string
with "out_trade_no" and a "notify_url" on this server ("Pay/notify", a form POST of
"out_trade_no" and "trade_status" = "TRADE_SUCCESS"). "Pay/getUserSuccess" answers "z" "1"
only for a paid order "x" of the user "z". A paid top-up adds ten coins a yuan to "ttb",
which "Ttbpay/getTTB" answers as "b". The pay page's GETs are logged with their "referer".
A scripted reply's "location" sends that Location header (a redirect with "status").
GET of a web page path ("Agreement/...", "sdkservicesdk/...", the customer-service chat
"webchatbot/h5chat.html") answers a small HTML page whose links lead to "Agreement/page1" and
on to "Agreement/page2".
GET of "pic/NAME.png" answers a PNG picture drawn for NAME (its colours follow the name),
"w" x "h" pixels from the query (default 240 x 160, at most 1024 each): the rows' pictures.
"""

import argparse
import base64
import hashlib
import html
import json
import os
import secrets
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codec  # noqa: E402

FORM_PATHS = {"Sdkhome/yzm", "Index/adddllog", "Alipayapp/apppayios", "Alipayappother/apppayios",
              "Pay/notify", "Mynews/listnews", "Mynews/news"}
PAY_PAGES = ("Pay/page", "Pay/settle")
BALANCE_KEY = {"ptb": "ttb", "djq": "djq", "xb": "xingbi"}
# The orders that create a provider payment, and the balance payments, with the keys
# each layout must carry and the one it must not.
CREATING_ORDERS = {"H5pay/pay", "Alipayapp/apppayios", "Alipayappother/apppayios", "wxh5/h5pay",
                   "Wxh5other/h5pay"}
BALANCE_ORDERS = {"Ttbpaynew/ttbnew": "ptb", "Ttbpaynew/djqpay": "djq", "Ttbpaynew/starcoinpay": "xb"}
CREATING_KEYS = ("z", "p", "xx", "b", "c", "d", "e", "f", "x", "y", "j", "k", "h", "l", "n", "os")
BALANCE_KEYS = ("z", "p", "b", "c", "d", "e", "f", "x", "y", "j", "k", "h", "l", "os")
TOP_UPS = {"Alipay/alipay": "zfb", "Wxh5ptb/wxpay": "wx"}
DEFAULT_PAY = {"methods": [2, 1, 3, 4, 5, 6, 10], "ttb": "0", "djq": "0.00", "xingbi": "0.00",
               "discount": "1"}
# The request fields of each path that hold a secret.
SECRET_FIELDS = {
    "login/dologin": ("b",),
    "login/register": ("b",),
    "Login/telregister": ("i",),
    "Login/auto_login": ("tk",),
    "login/idcheck": ("id",),
    "Sdkhome/forgetpassword": ("yzm", "password"),
    "Sdkhome/bdtel": ("newcode",),
    "Sdkhome/jiebang": ("code",),
}
MASK = "***"
PAGE_PREFIXES = ("Agreement/", "sdkservicesdk/")
PAGE_LINKS = {"page1": "page2"}
# The customer-service chat is a page of its own folder.
PAGE_PREFIXES += ("webchatbot/",)
PAGE_TITLES = {"h5chat.html": "智能客服"}
PICTURE_PREFIX = "pic/"


def picture_png(name, width, height):
    """A picture for a row: a diagonal blend of two colours taken from the name's digest,
    with a light disc in the middle."""
    digest = hashlib.md5(name.encode("utf-8")).digest()
    top, bottom = digest[0:3], digest[3:6]
    cx, cy, radius = width / 2, height / 2, min(width, height) * 0.28
    rows = []
    for y in range(height):
        row = bytearray(b"\0")
        for x in range(width):
            t = (x / max(1, width - 1) + y / max(1, height - 1)) / 2
            pixel = [int(a + (b - a) * t) for a, b in zip(top, bottom)]
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                pixel = [(c + 255 * 3) // 4 for c in pixel]
            row += bytes(pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return len(data).to_bytes(4, "big") + body + zlib.crc32(body).to_bytes(4, "big")
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
            + chunk(b"IEND", b""))


def picture_size(request, key, default):
    try:
        return max(1, min(1024, int(request.get(key, default))))
    except ValueError:
        return default


def web_page(path, extra=""):
    """A small page of the web view's: its title is its name, with one link onward."""
    name = path.split("/")[-1]
    onward = PAGE_LINKS.get(name, "page1")
    name = PAGE_TITLES.get(name, name)
    return ("<!DOCTYPE html><html><head><title>%s</title><style>p{color:red}</style></head>"
            "<body><h1>%s</h1><p>第一条 用户协议 &amp; 隐私</p>%s"
            "<p><a href=\"%s\">下一页</a></p></body></html>" % (name, name, extra, onward)).encode("utf-8")
BASE = "/sdkapicoupon2/"


DEFAULT_HOME = {"avatar": "", "vippic": "", "paypic": "", "nicename": "", "money": "0", "djq": "0.00",
                "starcoin": "0.00", "id_card": False, "weidu": 0}
DEFAULT_COUPON = {"money": "0", "count": "0"}


def masked(path, request):
    """The request as the log keeps it: a secret's key stays, its value (unless empty) goes."""
    secret = SECRET_FIELDS.get(path, ())
    if not secret or not isinstance(request, dict):
        return request
    return {k: (MASK if k in secret and v not in ("", None) else v) for k, v in request.items()}


class State:
    def __init__(self, table, log_path, tab_key="", log_secrets=False):
        self.table = table
        self.tab_key = tab_key
        # Account -> "sdkhome/index" fields, bound phone, messages and their page size.
        self.homes = {}
        self.phones = {}
        self.messages = {}
        self.page_size = {}
        self.log_path = log_path
        self.log_secrets = log_secrets
        self.lock = threading.Lock()
        self.accounts = {}
        self.sms = {}
        self.tokens = {}
        self.scripted = {}
        self.notice = {"content": "欢迎来到游戏", "status": 2, "id": 7}
        self.subaccounts = {}
        self.pay = {}
        # Order number -> {"name", "paid", "coins" (a top-up's coins, else 0)}.
        self.orders = {}

    def log(self, path, request, method="", content_type=""):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a", encoding="utf-8") as out:
            entry = request if self.log_secrets else masked(path, request)
            out.write(json.dumps({"path": path, "method": method, "contentType": content_type,
                                  "request": entry}, ensure_ascii=False) + "\n")

    def next_scripted(self, path):
        with self.lock:
            queue = self.scripted.get(path)
            return queue.pop(0) if queue else None


def login_reply(name, password, sid):
    now = str(int(time.time()))
    return {"z": 1, "b": name, "c": password, "d": hashlib.md5((name + now).encode()).hexdigest(),
            "e": now, "x": "登录成功", "sid": sid, "rz": "1", "ic": "0", "isck": "0", "frz": 0,
            "nrz": "1", "lmit": "", "url": "https://box.example/home"}


def answer(state, path, request, host=""):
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
            if kind == "7":
                # Unbinding: the code goes to the phone bound to the account.
                phone = state.phones.get(r.get("username", ""), "")
                if not phone:
                    return {"a": 0, "b": "未绑定手机号"}
            elif kind not in ("4", "5", "8"):
                return {"a": 0, "b": "类型错误"}
            if len(phone) != 11:
                return {"a": 0, "b": "手机号错误"}
            # A reset code (type 5) only goes to a phone that has an account.
            if kind == "5" and phone not in state.accounts:
                return {"a": 0, "b": "该手机号未绑定账号"}
            code = state.sms.get(phone) or "%06d" % secrets.randbelow(1000000)
            state.sms[phone] = code
            print("SMS code sent to %s" % phone, file=sys.stderr, flush=True)
            return {"a": 1, "b": "发送成功"}
        if path in WELFARE_PATHS:
            return welfare_answer(state, path, r)
        if path in USER_CENTRE_PATHS:
            return user_centre_answer(state, path, r)
        if path in SHOP_LIST_PATHS:
            return shop_list_answer(state, path, r)
        if path in COMMENT_PATHS:
            return comment_answer(state, path, r)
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
        if path in ("pay/getPayWayios", "pay/getcoupons") or path in CREATING_ORDERS \
                or path in BALANCE_ORDERS or path in TOP_UPS:
            return pay_answer(state, path, r, host)
        if path == "Pay/getUserSuccess":
            order = state.orders.get(r.get("x"))
            if order and order["name"] == r.get("z") and order["paid"]:
                return {"z": "1", "b": "支付成功"}
            return {"z": "0", "b": "未支付"}
        if path == "Ttbpay/getTTB":
            pay = state.pay.get(r.get("b"), DEFAULT_PAY)
            return {"z": 1, "b": str(pay.get("ttb", "0"))}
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


USER_CENTRE_PATHS = {"sdkhome/index", "Mynews/listnews", "Mynews/news", "Sdkhome/bdtel", "Sdkhome/jiebang",
                     "Sdkhome/myxiaohao", "Sdkhome/editxiaohao"}


def user_centre_answer(state, path, r):
    """The user centre's paths. Under the lock."""
    name = r.get("username", "")
    if path == "sdkhome/index":
        home = state.homes.get(name, {})
        uinfo = dict(DEFAULT_HOME, user_login=name)
        uinfo.update({k: v for k, v in home.items() if k != "coupon"})
        phone = state.phones.get(name, "")
        uinfo["ismobile"] = bool(phone)
        uinfo["mobile"] = phone[:3] + "****" + phone[7:] if phone else ""
        return {"a": 1, "b": "ok", "c": {"uinfo": uinfo, "coupon": dict(home.get("coupon", DEFAULT_COUPON))}}
    if path == "Mynews/listnews":
        entries = state.messages.get(name, [])
        size = max(1, int(state.page_size.get(name, 10)))
        pages = (len(entries) + size - 1) // size
        try:
            page = int(r.get("pagecode", "1"))
        except ValueError:
            return {"a": 0, "b": "参数错误"}
        rows = entries[(page - 1) * size:page * size] if page >= 1 else []
        return {"a": 1, "b": "ok", "c": [dict(e) for e in rows], "nowpage": page, "allnum": pages}
    if path == "Mynews/news":
        for entry in state.messages.get(name, []):
            if str(entry.get("id")) == str(r.get("id")):
                entry["status"] = "1"
                return {"a": 1, "b": "ok"}
        return {"a": 0, "b": "消息不存在"}
    if path == "Sdkhome/bdtel":
        phone, code = r.get("tel", ""), r.get("newcode", "")
        if len(phone) != 11 or not code or state.sms.get(phone) != code:
            return {"a": 0, "b": "验证码错误"}
        del state.sms[phone]
        state.phones[name] = phone
        return {"a": 1, "b": "绑定成功"}
    if path == "Sdkhome/jiebang":
        phone = state.phones.get(name, "")
        if not phone or not r.get("code") or state.sms.get(phone) != r.get("code"):
            return {"a": 0, "b": "验证码错误"}
        del state.sms[phone]
        del state.phones[name]
        return {"a": 1, "b": "解绑成功"}
    if path == "Sdkhome/myxiaohao":
        return {"a": 1, "b": "ok", "c": [dict(sub) for sub in state.subaccounts.get(name, [])]}
    if path == "Sdkhome/editxiaohao":
        for sub in state.subaccounts.get(name, []):
            if sub.get("username") == r.get("xiaohao"):
                sub["nickname"] = r.get("nickname", "")
                return {"a": 1, "b": "修改成功"}
        return {"a": 0, "b": "小号不存在"}
    return None


# ---- User-centre lists: bills, bookings, coupon centre and my coupons ----
# Rows come from the control orders "bills", "bookings", "coupons" and "mycoupons";
# lists are paged by "pagecode" with a page size per list (10 unless the order says).

BILL_PATHS = {"Userexpand/getptblog", "Userexpand/payptblog", "Sdkhome/getstarcoinlog",
              "Sdkhome/paystarcoinlog", "Sdkhome/getdjqlog", "Sdkhome/paydjqlog"}
BOOKING_PATHS = {"Sdkhome/bookinglist", "Sdkhome/mybookinglist"}
COUPON_PATHS = {"Sdkdetail/couponlists", "Sdkhome/mycoupon"}
COUPON_CLAIMS = {"Sdkdetail/getcoupon", "Sdkdetail/getcouponall"}
SHOP_LIST_PATHS = BILL_PATHS | BOOKING_PATHS | COUPON_PATHS | COUPON_CLAIMS
SHOP_LIST_CONTROLS = {"bills", "bookings", "coupons", "mycoupons"}
FORM_PATHS |= BILL_PATHS | BOOKING_PATHS | COUPON_PATHS


def shop_list_store(state):
    if not hasattr(state, "shop_lists"):
        state.shop_lists = {}
    return state.shop_lists


def shop_list_page(rows, size, r):
    """(rows of the asked page, that page, page count), or None for a pagecode that is no number."""
    size = max(1, int(size))
    try:
        page = int(r.get("pagecode", "1"))
    except (TypeError, ValueError):
        return None
    pages = (len(rows) + size - 1) // size
    return [dict(row) for row in rows[(page - 1) * size:page * size]] if page >= 1 else [], page, pages


def shop_list_control(state, name, order):
    """Stores a control order's rows. Under the lock."""
    store = shop_list_store(state)
    size = order.get("pageSize", 10)
    if name == "bills":
        # Rows for one "screen" value, or for every value when the order names none.
        screen = str(order["screen"]) if "screen" in order else "*"
        store[("bill", order["name"], order["path"], screen)] = ([dict(r) for r in order["rows"]], size)
    elif name == "bookings":
        store[("booking", order["name"], order["path"])] = ([dict(g) for g in order["games"]], size)
    elif name == "coupons":
        store[("centre", order["name"])] = [dict(c) for c in order["coupons"]]
    elif name == "mycoupons":
        for status, key in (("1", "usable"), ("0", "unusable")):
            store[("mine", order["name"], status)] = ([dict(c) for c in order.get(key, [])], size)


def shop_list_answer(state, path, r):
    """The replies of these lists and claims. Under the lock."""
    store = shop_list_store(state)
    name = r.get("username", "")
    if path in BILL_PATHS:
        screen = str(r.get("screen", ""))
        rows, size = store.get(("bill", name, path, screen)) or store.get(("bill", name, path, "*"), ([], 10))
        paged = shop_list_page(rows, size, r)
        if paged is None:
            return {"a": 0, "b": "参数错误"}
        return {"a": 1, "b": "ok", "c": {"lists": paged[0], "now_page": paged[1], "total_page": paged[2]}}
    if path in BOOKING_PATHS or path == "Sdkhome/mycoupon":
        key = ("booking", name, path) if path in BOOKING_PATHS else ("mine", name, str(r.get("status")))
        rows, size = store.get(key, ([], 10))
        paged = shop_list_page(rows, size, r)
        if paged is None:
            return {"a": 0, "b": "参数错误"}
        return {"lists": paged[0], "now_page": paged[1], "total_page": paged[2]}
    coupons = store.get(("centre", name), [])
    if path == "Sdkdetail/couponlists":
        return {"a": 1, "b": "ok", "c": {"data": [dict(c) for c in coupons]}}
    if path == "Sdkdetail/getcoupon":
        for coupon in coupons:
            if str(coupon.get("cid")) == str(r.get("cid")):
                if str(coupon.get("is_get")) == "1":
                    return {"a": 0, "b": "已领取过了"}
                coupon["is_get"] = "1"
                return {"a": 1, "b": "领取成功"}
        return {"a": 0, "b": "抵扣券不存在"}
    if path == "Sdkdetail/getcouponall":
        open_ones = [c for c in coupons if str(c.get("is_get")) != "1"]
        if not open_ones:
            return {"a": 0, "b": "没有可领取的抵扣券"}
        for coupon in open_ones:
            coupon["is_get"] = "1"
        return {"a": 1, "b": "领取成功"}
    return None

# ---- end of the user-centre lists ----
# --- Welfare tab: welfare text, gift packs, activities, server openings -------------------
# /control/welfare {"name": N, ...} sets what these paths answer the account: "fuli" (the
# "Sdkdetail/fuli" data: "fanli", "vipList", "box_content"; a text refuses with it),
# "gifts" ({"lx": [records]}: "id", "name", "status", "code", "card_context", "end_time",
# "excerpt"; a type not given answers a refusal dictionary), "activities" (records) with
# "activityPageSize"; and, for every account as the path sends only the game, "servers"
# (records) with "serverPageSize" and "auto". "Card/receive" claims a pack: it gets a code
# and status 1; a claimed or unknown pack, or one with "refuse", is refused with "a" 0.
WELFARE_FORM_PATHS = {"Sdkdetail/fuli", "Sdkdetail/card", "Sdkdetail/gameActivity", "Server/lists2"}
WELFARE_PATHS = WELFARE_FORM_PATHS | {"Card/receive"}
FORM_PATHS.update(WELFARE_FORM_PATHS)
DEFAULT_FULI = {"fanli": "单日充值满100元返利10%", "vipList": [], "box_content": "每日登录领取福利"}


def welfare_of(state, name=None):
    """The welfare tab's data: the account's, or the shared part (servers) without a name."""
    tab = state.__dict__.setdefault("welfare", {"accounts": {}, "servers": [], "serverPageSize": 10,
                                                "auto": False})
    return tab if name is None else tab["accounts"].setdefault(name, {})


def welfare_control(state, order):
    """/control/welfare. Under the lock."""
    tab = welfare_of(state)
    for key in ("servers", "serverPageSize", "auto"):
        if key in order:
            tab[key] = order[key]
    if "name" in order:
        account = welfare_of(state, order["name"])
        account.update({k: v for k, v in order.items() if k not in ("name", "servers", "serverPageSize", "auto")})


def welfare_page(entries, size, request):
    """One page of a list as these paths answer it, or None for a page code that is no number."""
    size = max(1, int(size))
    try:
        page = int(request.get("pagecode", "1"))
    except ValueError:
        return None
    rows = entries[(page - 1) * size:page * size] if page >= 1 else []
    return {"lists": [dict(e) for e in rows], "now_page": page, "total_page": (len(entries) + size - 1) // size}


def welfare_answer(state, path, r):
    """The welfare tab's paths. Under the lock."""
    name = r.get("username", "")
    account = welfare_of(state, name)
    if path == "Sdkdetail/fuli":
        fuli = account.get("fuli", DEFAULT_FULI)
        if isinstance(fuli, str):
            return {"a": 0, "b": fuli}
        return {"a": 1, "b": "ok", "c": dict(fuli)}
    if path == "Sdkdetail/card":
        gifts = account.get("gifts", {})
        lx = str(r.get("lx", ""))
        if lx not in gifts:
            return {"a": 0, "b": "礼包类型错误"}
        return [dict(g) for g in gifts[lx]]
    if path == "Card/receive":
        for gifts in account.get("gifts", {}).values():
            for gift in gifts:
                if str(gift.get("id")) != str(r.get("cardid")):
                    continue
                if gift.get("refuse"):
                    return {"a": 0, "b": gift["refuse"]}
                if gift.get("status"):
                    return {"a": 0, "b": "已领取"}
                gift["status"] = 1
                gift["code"] = "GIFT%s" % gift.get("id")
                gift.setdefault("card_context", "请在游戏内兑换")
                return {"a": 1, "b": "领取成功"}
        return {"a": 0, "b": "礼包不存在"}
    if path == "Sdkdetail/gameActivity":
        return welfare_page(account.get("activities", []), account.get("activityPageSize", 10), r) \
            or {"a": 0, "b": "参数错误"}
    if path == "Server/lists2":
        tab = welfare_of(state)
        reply = welfare_page(tab["servers"], tab["serverPageSize"], r)
        if reply is None:
            return {"a": 0, "b": "参数错误"}
        reply["auto"] = bool(tab["auto"])
        return reply
    return None
# --- end of the welfare tab ---------------------------------------------------------------
# ---- Comments, replies, likes and guides of the user centre's guides tab ----
# All form paths. Comments and guides are per game ("gid"); likes are per user, so "isgood"
# is the asking user's. The rules pages "Agreement/yz" and "Agreement/tx" are plain pages.
COMMENT_PATHS = {"Sdkcomments/get", "Sdkcomments/commit", "Sdkcomments/good", "Sdkcomments/listscomments",
                 "Sdkdetail/gonglue"}
COMMENT_DEFAULTS = {"full_name": "", "content": "", "createtime": "", "plpic": "", "avatar": "",
                    "number_reply": 0, "good": 0, "level": 0, "goldcoin": 0, "vippic": "", "paypic": {}}


class CommentState:
    def __init__(self):
        # gid -> [comment], comment id -> [reply], gid -> [guide]; (user, id) liked.
        self.comments = {}
        self.replies = {}
        self.guides = {}
        self.page_size = {"comments": 10, "replies": 10, "guides": 10}
        self.likes = set()
        self.next_id = 1000


def comment_state(state):
    if not hasattr(state, "comment_state"):
        state.comment_state = CommentState()
    return state.comment_state


def comment_control(state, name, order):
    """The control orders of the block; False for a name it does not know. Under the lock."""
    cs = comment_state(state)
    if name == "comments":
        cs.comments[str(order.get("gid", ""))] = [dict(COMMENT_DEFAULTS, **c) for c in order.get("records", [])]
        cs.page_size["comments"] = order.get("pageSize", 10)
    elif name == "replies":
        cs.replies[str(order["comments_id"])] = [dict(COMMENT_DEFAULTS, **c) for c in order.get("records", [])]
        cs.page_size["replies"] = order.get("pageSize", 10)
    elif name == "guides":
        cs.guides[str(order.get("gid", ""))] = [dict(g) for g in order.get("records", [])]
        cs.page_size["guides"] = order.get("pageSize", 10)
    elif name == "likes":
        for entry in order.get("liked", []):
            cs.likes.add((entry["username"], str(entry["id"])))
    else:
        return False
    return True


def comment_page(entries, size, r):
    """One page of entries, the page asked for and the page count; None for a bad page number."""
    try:
        page = int(r.get("pagecode", "1"))
    except ValueError:
        return None
    size = max(1, int(size))
    pages = (len(entries) + size - 1) // size
    return entries[(page - 1) * size:page * size] if page >= 1 else [], page, pages


def comment_answer(state, path, r):
    """The block's paths. Under the lock."""
    cs = comment_state(state)
    name, gid = r.get("username", ""), r.get("gid", "")

    def shown(entry):
        return dict(entry, isgood=1 if (name, str(entry.get("id"))) in cs.likes else 0)

    if path == "Sdkcomments/get":
        entries = list(cs.comments.get(gid, []))
        if r.get("px") == "1":
            entries.sort(key=lambda c: -int(c.get("good", 0)))
        else:
            entries.sort(key=lambda c: c.get("createtime", ""), reverse=True)
        paged = comment_page(entries, cs.page_size["comments"], r)
        if paged is None:
            return {"a": 0, "b": "参数错误"}
        rows, page, pages = paged
        return {"a": 1, "b": "ok", "c": {"lists": [shown(c) for c in rows], "now_page": page, "total_page": pages}}
    if path == "Sdkcomments/listscomments":
        paged = comment_page(cs.replies.get(r.get("comments_id", ""), []), cs.page_size["replies"], r)
        if paged is None:
            return {"a": 0, "b": "参数错误"}
        rows, page, pages = paged
        return {"a": 1, "b": "ok", "c": {"lists": [shown(c) for c in rows], "now_page": page, "total_page": pages}}
    if path == "Sdkcomments/commit":
        if not r.get("content"):
            return {"a": 0, "b": "评论内容不能为空"}
        cs.next_id += 1
        entry = dict(COMMENT_DEFAULTS, id=cs.next_id, full_name=name, content=r["content"],
                     createtime=time.strftime("%Y-%m-%d %H:%M"))
        if r.get("pid"):
            cs.replies.setdefault(r["pid"], []).append(entry)
        else:
            cs.comments.setdefault(gid, []).append(entry)
        return {"a": 1, "b": "评论成功"}
    if path == "Sdkcomments/good":
        key = (name, r.get("comments_id", ""))
        if key in cs.likes:
            return {"a": 0, "b": "已点过赞"}
        for entries in list(cs.comments.values()) + list(cs.replies.values()):
            for entry in entries:
                if str(entry.get("id")) == key[1]:
                    entry["good"] = int(entry.get("good", 0)) + 1
                    cs.likes.add(key)
                    return {"a": 1, "b": "点赞成功"}
        return {"a": 0, "b": "评论不存在"}
    if path == "Sdkdetail/gonglue":
        paged = comment_page(cs.guides.get(gid, []), cs.page_size["guides"], r)
        if paged is None:
            return {"lists": []}
        rows, page, pages = paged
        return {"lists": rows, "now_page": page, "total_page": pages}
    return None
# ---- end of the guides tab's block ----


def task_sign_matched(state, query):
    """Whether the task page's sign is the MD5 of its decoded values and the web-tab key."""
    text = "username=%s&appkey=%s&logintime=%s" % (query.get("username", ""), state.tab_key,
                                                   query.get("logintime", ""))
    return bool(state.tab_key) and hashlib.md5(text.encode("utf-8")).hexdigest() == query.get("sign")


def task_page(path, query, matched):
    """The task page: a web page that also shows the user name and the sign's verdict."""
    return web_page(path, "<p>%s</p><p>sign_matched=%s</p>"
                    % (html.escape(query.get("username", "")), "yes" if matched else "no"))


def settle_order(state, number):
    """Marks an order paid (once); a top-up's coins go to its account. Under the lock."""
    order = state.orders.get(number)
    if not order or order["paid"]:
        return order is not None
    order["paid"] = True
    if order["coins"]:
        pay = state.pay.setdefault(order["name"], dict(DEFAULT_PAY))
        pay["ttb"] = str(int(float(pay.get("ttb", "0"))) + order["coins"])
    return True


def signed_order(state, host, number, amount):
    """The provider's order string for a server order: fields, then a sign over them."""
    fields = 'app_id="vostel"&out_trade_no="%s"&notify_url="https://%s%sPay/notify"' \
             '&total_amount="%s"' % (number, host, BASE, amount)
    return fields + '&sign="%s"' % hashlib.sha256((fields + state.table).encode()).hexdigest()


def coins_of(amount):
    try:
        return int(-(-float(amount) * 10 // 1))
    except (TypeError, ValueError):
        return 0


def settle_balance(pay, kind, r):
    """Takes a balance payment from the account when it settles; None when it goes through."""
    key = BALANCE_KEY[kind]
    if not pay.get("settle"):
        return None
    try:
        have, cost = float(pay.get(key, "0")), float(r.get("b", ""))
    except ValueError:
        return {"z": 0, "c": "参数错误"}
    if cost > have:
        return {"z": -2, "c": "余额不足"}
    left = have - cost
    pay[key] = str(int(left)) if key == "ttb" else "%.2f" % left
    return None


def pay_answer(state, path, r, host):
    """The pay paths: the method list, the coupons, the orders and the top-ups."""
    if path == "pay/getPayWayios":
        pay = state.pay.get(r.get("zz"), DEFAULT_PAY)
        methods = [m if isinstance(m, dict) else {"z": m, "d": "method-%s" % m}
                   for m in pay.get("methods", [])]
        reply = {"code": 1, "msg": "ok", "data": methods}
        for key in ("ttb", "djq", "xingbi", "discount"):
            if key in pay:
                reply[key] = pay[key]
        return reply
    if path == "pay/getcoupons":
        pay = state.pay.get(r.get("z"), DEFAULT_PAY)
        return {"code": 1, "data": [dict(c) for c in pay.get("coupons", [])]}
    order = "%d%04d" % (int(time.time()), secrets.randbelow(10000))
    if path in TOP_UPS:
        pay = state.pay.get(r.get("c"), DEFAULT_PAY)
        if pay.get("refuse"):
            return {"z": 0, "b": pay["refuse"]}
        state.orders[order] = {"name": r.get("c"), "paid": False, "coins": coins_of(r.get("b")),
                               "money": r.get("b", "")}
        if path == "Alipay/alipay":
            return {"z": 1, "b": "ok", "c": signed_order(state, host, order, r.get("b", ""))}
        return {"z": 1, "b": "ok", "c": "https://%s%sPay/page?order=%s" % (host, BASE, order)}
    if path in BALANCE_ORDERS:
        pay = state.pay.get(r.get("f"), DEFAULT_PAY)
        if r.get("z") != BALANCE_ORDERS[path] or any(k not in r for k in BALANCE_KEYS) or "n" in r:
            return {"z": 0, "c": "参数错误"}
        if pay.get("covered"):
            return {"z": 11, "c": "无需支付"}
        if pay.get("refuse"):
            return {"z": 2, "c": pay["refuse"]}
        if r.get("f") in state.pay:
            short = settle_balance(state.pay[r.get("f")], BALANCE_ORDERS[path], r)
            if short:
                return short
        return {"z": 1, "c": "支付成功", "b": order}
    pay = state.pay.get(r.get("c"), DEFAULT_PAY)
    wechat = path in ("wxh5/h5pay", "Wxh5other/h5pay")
    if any(k not in r for k in CREATING_KEYS if k not in ("xx", "y", "l", "n")):
        return {"code": 0, "msg": "参数错误"} if wechat else {"z": 0, "b": "参数错误"}
    if pay.get("covered"):
        return {"code": 11, "msg": "无需支付"} if wechat else {"z": 11, "b": "无需支付"}
    if pay.get("refuse"):
        return {"code": 0, "msg": pay["refuse"]} if wechat else {"z": 0, "b": pay["refuse"]}
    number = r.get("x") or order
    state.orders[number] = {"name": r.get("c"), "paid": False, "coins": 0, "money": r.get("b", "")}
    page = "https://%s%sPay/page?order=%s" % (host, BASE, urllib.parse.quote(number))
    if wechat:
        return {"code": 1, "msg": "ok", "data": page}
    if path == "H5pay/pay":
        return {"z": 1, "b": "下单成功", "c": page}
    return {"z": 1, "b": "ok", "c": signed_order(state, host, number, r.get("b", ""))}


def pay_page(state, path, query):
    """The web pay page of an order, and its link's target that settles it."""
    number = query.get("order", "")
    with state.lock:
        known = number in state.orders
        money = state.orders[number]["money"] if known else ""
        if path == "Pay/settle" and known:
            settle_order(state, number)
    if not known:
        title, body = "订单不存在", "<p>订单不存在</p>"
    elif path == "Pay/settle":
        title, body = "支付完成", "<h1>支付完成</h1><p>订单已支付，请返回游戏</p>"
    else:
        title = "收银台"
        body = ("<h1>收银台</h1><p>应付金额 %s 元</p><p><a href=\"settle?order=%s\">完成支付</a></p>"
                % (html.escape(money), urllib.parse.quote(number)))
    return ("<!DOCTYPE html><html><head><title>%s</title></head><body>%s</body></html>"
            % (title, body)).encode("utf-8")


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
            elif name == "pay":
                state.pay[order["name"]] = {k: v for k, v in order.items() if k != "name"}
            elif name == "paid":
                if not settle_order(state, order.get("order")):
                    self.send_body(404, "text/plain", b"no such order")
                    return
            elif name == "home":
                home = state.homes.setdefault(order["name"], {})
                home.update({k: v for k, v in order.items() if k not in ("name", "phone")})
                if order.get("phone"):
                    state.phones[order["name"]] = order["phone"]
                elif "phone" in order:
                    state.phones.pop(order["name"], None)
            elif name == "messages":
                state.messages[order["name"]] = [dict(m) for m in order.get("messages", [])]
                state.page_size[order["name"]] = order.get("pageSize", 10)
            elif name == "welfare":
                welfare_control(state, order)
            elif name == "subaccounts":
                state.subaccounts[order["name"]] = [dict(sub) for sub in order["subs"]]
            elif name in SHOP_LIST_CONTROLS:
                shop_list_control(state, name, order)
            elif comment_control(state, name, order):
                pass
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
        form = path in FORM_PATHS or path in COMMENT_PATHS
        try:
            # A GET (a picture, a page) carries its fields in the query only.
            if form or method == "GET":
                fields = urllib.parse.parse_qs(body.decode("utf-8") if method == "POST" else parsed.query,
                                               keep_blank_values=True)
                request = {k: v[0] for k, v in fields.items()}
            else:
                request = codec.decode(body, state.table)
        except Exception as error:  # a body the codec cannot read is logged, then refused
            state.log(path, {"undecodable": str(error)}, method, self.headers.get("Content-Type", ""))
            self.send_body(400, "text/html", b"<html><body>bad body</body></html>")
            return
        if method == "GET" and path in PAY_PAGES:
            request = dict(request, referer=self.headers.get("Referer", ""))
        if method == "GET" and path == "Agreement/rw":
            request = dict(request, sign_matched=task_sign_matched(state, request))
        state.log(path, request, method, self.headers.get("Content-Type", ""))
        if path == "Pay/notify":
            with state.lock:
                paid = request.get("trade_status") == "TRADE_SUCCESS" and \
                    settle_order(state, request.get("out_trade_no"))
            self.send_body(200 if paid else 404, "text/plain", b"success" if paid else b"fail")
            return
        if method == "GET" and path in PAY_PAGES:
            self.send_body(200, "text/html; charset=utf-8", pay_page(state, path, request))
            return
        if method == "GET" and path.startswith(PICTURE_PREFIX) and path.endswith(".png"):
            name = path[len(PICTURE_PREFIX):-len(".png")]
            self.send_body(200, "image/png", picture_png(name, picture_size(request, "w", 240),
                                                         picture_size(request, "h", 160)))
            return
        scripted = state.next_scripted(path)
        if scripted is None:
            scripted = {}
        if scripted.get("delay"):
            time.sleep(float(scripted["delay"]))
        status = int(scripted.get("status", 200))
        if method == "GET" and path == "Agreement/rw" and not scripted:
            self.send_body(200, "text/html; charset=utf-8", task_page(path, request, request["sign_matched"]))
            return
        if method == "GET" and path.startswith(PAGE_PREFIXES) and "reply" not in scripted:
            body = base64.b64decode(scripted["raw"]) if "raw" in scripted else web_page(path)
            self.send_body(status, "text/html; charset=utf-8", body, location=scripted.get("location"))
            return
        if "raw" in scripted:
            reply_body = base64.b64decode(scripted["raw"])
        else:
            reply = scripted["reply"] if "reply" in scripted \
                else answer(state, path, request, self.headers.get("Host", ""))
            if reply is None:
                self.send_body(404, "text/html", b"<html><body>no such path</body></html>")
                return
            if form:
                reply_body = json.dumps(reply, ensure_ascii=False).encode("utf-8")
            else:
                reply_body = codec.encode(reply, scripted.get("table", state.table))
        content_type = scripted.get("contentType", "application/json" if form else "text/html")
        self.send_body(status, content_type, reply_body, cut=bool(scripted.get("cut")),
                       location=scripted.get("location"))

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
    parser.add_argument("--log-secrets", action="store_true",
                        help="log secret values as sent (tests with throw-away accounts only)")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tab-key", default="", help="the 12-character app key of the signed web tabs")
    args = parser.parse_args()
    codec.check_table(args.table)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.state = State(args.table, args.log, args.tab_key, args.log_secrets)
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
