"""Prints, one line per statement of the file given, the query plan SQLite
makes for it on the database file given. The statements are the engine's
SQLite form; its own functions are stood in for, since only the plan is asked."""
import re
import sqlite3
import sys

db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
statements = [line for line in open(sys.argv[2], encoding="utf-8").read().split("\n") if line.strip()]
for name in set(re.findall(r"\b(tsql_\w+)\s*\(", "\n".join(statements))):
    db.create_function(name, -1, lambda *args: None, deterministic=True)
for sql in statements:
    print(" | ".join(row[3] for row in db.execute("explain query plan " + sql).fetchall()))
