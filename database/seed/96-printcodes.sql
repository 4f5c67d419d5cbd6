-- 打印模版设置 shows a template's CODE as its module: the print module's name (as the edit dialog stores it), or
-- the template's own name for a module not offered there; never a number or the view's name.
update T_F_PRINT set CODE=(select max(M.NAME) from T_F_PRINTMOD M where M.MOD=T_F_PRINT.MOD) where MOD in (select MOD from T_F_PRINTMOD)
update T_F_PRINT set CODE=NAME where MOD not in (select MOD from T_F_PRINTMOD)
