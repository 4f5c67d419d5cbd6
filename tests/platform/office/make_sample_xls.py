"""Writes sample.xls beside this script with xlwt (python3-xlwt): the small
BIFF8 workbook the workbook reader test reads. Run it again only to change
the file; the test reads the checked-in copy."""
import datetime
import os

import xlwt

book = xlwt.Workbook(encoding="utf-8")
members = book.add_sheet("会员")
for column, title in enumerate(["卡号", "姓名", "生日", "金额", "停用"]):
    members.write(0, column, title)
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
members.write(1, 0, 13800138000)
members.write(1, 1, "O'Neil")
members.write(1, 2, datetime.datetime(1990, 5, 17), date_style)
members.write(1, 3, 1.5)
members.write(1, 4, True)
members.write(2, 0, "A-002")
members.write(2, 1, "王小明")
members.write(2, 3, -20)
book.add_sheet("其他").write(0, 0, "空")
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.xls"))
