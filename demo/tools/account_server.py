#!/usr/bin/env python3
"""The fake account server for a demo run: starts tools/accountserver/server.py over TLS with
the build's certificate, gives it the demo accounts, and writes the client's settings (the
server's URL, its CA file, the codec table and the web-tab key of this run) into the run's data
root.

  account_server.py BUILD_DIR DATA_ROOT

Prints "account server on URL" when it is ready, then serves until standard input closes.
The codec table and the web-tab key are made afresh for each run and are written only to the
settings file, which is private to the data root. The user centre's pages of the demo accounts
are filled from account_seed.json ("{base}" there stands for the server's base URL, whose
"pic/NAME.png" pictures the server draws itself)."""
import json
import os
import plistlib
import secrets
import ssl
import string
import subprocess
import sys
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "tools", "accountserver", "server.py")

# The demo's accounts: a name with a password and two sub-accounts, and a phone with a fixed
# SMS code, so a player can use either login page.
ACCOUNT = {"name": "player1", "password": "demo1234"}
SUBS = [
    {"nickname": "Hero One", "username": "demo_sub1", "sign": "sign-demo-sub1", "login_time": "1765801234",
     "lasttime": "0"},
    {"nickname": "Hero Two", "username": "demo_sub2", "sign": "sign-demo-sub2", "login_time": "1765801234",
     "lasttime": "0"},
]
PHONE = {"phone": "13800138000", "code": "246810"}
SEED = os.path.join(HERE, "account_seed.json")
# The demo bundle's game id (demo/Pyx.plist.in): comments and guides are kept per game.
GAME_ID = "101"


def write_settings(data_root, values):
    path = os.path.join(data_root, "Preferences.plist")
    settings = {}
    if os.path.exists(path):
        with open(path, "rb") as stored:
            settings = plistlib.load(stored)
    settings.update(values)
    os.makedirs(data_root, mode=0o700, exist_ok=True)
    fd = os.open(path + ".new", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as out:
        plistlib.dump(settings, out)
    os.replace(path + ".new", path)


def control(port, context, name, order):
    request = urllib.request.Request("https://127.0.0.1:%d/control/%s" % (port, name),
                                     data=json.dumps(order).encode("utf-8"),
                                     headers={"Content-Type": "application/json"}, method="POST")
    with urllib.request.urlopen(request, context=context, timeout=10) as reply:
        if reply.status != 200:
            raise RuntimeError("control %s answered %d" % (name, reply.status))


def seed(port, context, url):
    """Gives the demo accounts (the account and its sub-accounts, whichever the centre asks
    for) rows on every user-centre page."""
    with open(SEED, encoding="utf-8") as source:
        data = json.loads(source.read().replace("{base}", url))
    for name in [ACCOUNT["name"]] + [sub["username"] for sub in SUBS]:
        control(port, context, "home", dict(data["home"], name=name))
        control(port, context, "messages", {"name": name, "messages": data["messages"]})
        for path, rows in data["bills"].items():
            control(port, context, "bills", {"name": name, "path": path, "rows": rows})
        for path, games in data["bookings"].items():
            control(port, context, "bookings", {"name": name, "path": path, "games": games})
        control(port, context, "coupons", {"name": name, "coupons": data["coupons"]})
        control(port, context, "mycoupons", dict(data["mycoupons"], name=name))
        control(port, context, "welfare", dict(data["welfare"], name=name))
    control(port, context, "welfare", {"servers": data["servers"]})
    control(port, context, "comments", {"gid": GAME_ID, "records": data["comments"]})
    for comment, records in data["replies"].items():
        control(port, context, "replies", {"comments_id": comment, "records": records})
    control(port, context, "guides", {"gid": GAME_ID, "records": data["guides"]})


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, data_root = sys.argv[1], os.path.abspath(sys.argv[2])
    certs = os.path.abspath(os.path.join(build, "demo", "accountserver"))
    ca_file = os.path.join(certs, "ca.pem")
    alphabet = string.ascii_letters + string.digits + "!#$%&*+-=?@^_~"
    table = "".join(secrets.choice(alphabet) for _ in range(64))
    tab_key = "".join(secrets.choice(string.ascii_letters + string.digits) for _ in range(12))
    os.makedirs(data_root, mode=0o700, exist_ok=True)
    log = os.path.join(data_root, "account-server.log")
    # "--table=..." keeps a table that starts with "-" from reading as an option.
    server = subprocess.Popen([sys.executable, SERVER, "--table=" + table, "--tab-key=" + tab_key,
                               "--cert", os.path.join(certs, "server.pem"), "--key", os.path.join(certs, "server.key"),
                               "--log", log],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline())
        context = ssl.create_default_context(cafile=ca_file)
        control(port, context, "account", ACCOUNT)
        control(port, context, "subaccounts", {"name": ACCOUNT["name"], "subs": SUBS})
        control(port, context, "sms", PHONE)
        url = "https://127.0.0.1:%d/sdkapicoupon2/" % port
        seed(port, context, url)
        write_settings(data_root, {"PyxServerBaseURL": url, "PyxServerCAFile": ca_file,
                                   "PyxCodecKeyTable": table, "PyxWebTabAppKey": tab_key})
        print("account server on %s" % url, flush=True)
        print("account server: demo account %s / %s, phone %s with SMS code %s; requests in %s"
              % (ACCOUNT["name"], ACCOUNT["password"], PHONE["phone"], PHONE["code"], log), flush=True)
        sys.stdin.read()
    finally:
        server.stdin.close()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


if __name__ == "__main__":
    main()
