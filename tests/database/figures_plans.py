"""Prints, one per line, the query plan of each statement the figures run,
for one operator and for every operator, on the database file given; the
statements are the engine's SQLite form of those in FiguresRoutines.cpp."""
import sqlite3
import sys

db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
conditions = ["A.CREATEDATE>=? and A.CREATEDATE<? and A.CREATEUSER=?", "A.CREATEDATE>=? and A.CREATEDATE<?",
              "A.CREATEDATE>=? and A.CREATEDATE<? and A.T_L_SHOP_ID=?"]
statements = [
    "select A.CALLTYPE, A.PAYTYPE, sum(round(A.AMT*100,0)) from T_D_COSTCASH A where %s group by A.CALLTYPE, A.PAYTYPE",
    "select count(*)*100 from T_L_CLIENT A where %s",
    "select sum(D.TIMES)*100 from T_L_COST A join T_L_COSTJCD D on D.MID=A.ID where %s",
    "select count(*)*100 from T_L_COST A join T_L_COSTJSD D on D.MID=A.ID where %s",
    "select sum(round(A.QTY*100,0)), sum(round(A.JF*100,0)) from T_L_JFDH A where %s",
    "select count(*)*100 from T_L_CHANGERECORD A where %s",
    "select count(*)*100 from T_L_BACK A where %s",
]
for condition in conditions:
    for statement in statements:
        sql = statement % condition
        plan = db.execute("explain query plan " + sql, [None] * sql.count("?")).fetchall()
        print(" | ".join(row[3] for row in plan))
for sql in ["select 1 from T_L_JBSUM where CREATEUSER=? and ENDDATE>?",
            "select NEWLAST from T_L_JBSUM where CREATEUSER=? order by ENDDATE desc limit 1",
            "select 1 from T_L_JBSUM where ENDDATE>=? and T_L_SHOP_ID=?",
            "select 1 from T_D_COSTCASH where CREATEUSER=? and CREATEDATE>=?"]:
    print(" | ".join(row[3] for row in db.execute("explain query plan " + sql, [None] * sql.count("?")).fetchall()))
