-- The columns the lookup dialogs show (FINDFIELD 1) for the modules a "…" box picks from: a level by its code and
-- name, a member by card number, name and mobile.
update T_L_STYLE set FINDFIELD=1 where MOD='T_L_CLIENTLEVEL' and COL in ('CODE', 'NAME')
update T_L_STYLE set FINDFIELD=1 where MOD='T_L_CLIENT' and COL in ('CODE', 'NAME', 'MOBILE')
