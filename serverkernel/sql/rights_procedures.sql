-- The stored procedures of the rights model, the online users and the version functions, as PostgreSQL
-- functions in schema dbo over tables of their own.  Each returns its columns in the order the kernel reads
-- them by position; columns the kernel does not keep are filled with NULL.  Right words are kept as bit sets
-- and handed out as one flag column per right.
CREATE SCHEMA IF NOT EXISTS dbo;

CREATE TABLE dbo.UserGroup (ord serial, id varchar(12) PRIMARY KEY, name varchar(32), parent_id varchar(12),
                            has_children smallint NOT NULL, level smallint NOT NULL, version_code varchar(10));
CREATE TABLE dbo.UserBelong (user_id varchar(12) NOT NULL, group_id varchar(12) NOT NULL);
CREATE TABLE dbo.InfoSort (ord serial, code varchar(20) PRIMARY KEY, name varchar(32), parent_code varchar(20),
                           has_children smallint NOT NULL);
CREATE TABLE dbo.InfoRight (ord serial, sort_code varchar(20) NOT NULL, note varchar(32),
                            principal_id varchar(12) NOT NULL, principal_type smallint NOT NULL, rights integer NOT NULL);
CREATE TABLE dbo.OpRight (ord serial, op_type varchar(1) NOT NULL, principal_id varchar(12) NOT NULL,
                          target_code varchar(12), principal_type smallint NOT NULL, rights integer NOT NULL);
CREATE TABLE dbo.FuncAssign (ord serial, group_id varchar(12) NOT NULL, function_id varchar(16) NOT NULL);
CREATE TABLE dbo.VerFunc (ord serial, version_code varchar(10) NOT NULL, function_id varchar(16) NOT NULL,
                          marker varchar(1));

CREATE FUNCTION dbo.RightFlag(rights integer, flag integer) RETURNS smallint
  LANGUAGE sql IMMUTABLE AS $$ SELECT ((rights & flag) <> 0)::int::smallint $$;

CREATE FUNCTION dbo.spQryUserBelong(p_user_id varchar(12)) RETURNS TABLE (group_id varchar(12))
  LANGUAGE sql STABLE AS $$ SELECT group_id FROM dbo.UserBelong WHERE user_id = p_user_id ORDER BY group_id $$;

CREATE FUNCTION dbo.spQryAllGroup(p_kind smallint)
  RETURNS TABLE (id varchar(12), name varchar(32), parent_id varchar(12), has_children smallint, c5 smallint,
                 level smallint, c7 smallint, version_code varchar(10))
  LANGUAGE sql STABLE AS $$
    SELECT id, name, parent_id, has_children, NULL::smallint, level, NULL::smallint, version_code
    FROM dbo.UserGroup ORDER BY ord $$;

CREATE FUNCTION dbo.spQryAllInfoSort()
  RETURNS TABLE (code varchar(20), name varchar(32), c3 smallint, c4 smallint, c5 smallint, c6 smallint,
                 c7 smallint, c8 smallint, c9 smallint, c10 varchar(255), parent_code varchar(20), c12 varchar(20),
                 c13 smallint, c14 smallint, c15 varchar(1), has_children smallint)
  LANGUAGE sql STABLE AS $$
    SELECT code, name, NULL::smallint, NULL::smallint, NULL::smallint, NULL::smallint, NULL::smallint,
           NULL::smallint, NULL::smallint, NULL::varchar, parent_code, NULL::varchar, NULL::smallint,
           NULL::smallint, NULL::varchar, has_children
    FROM dbo.InfoSort ORDER BY ord $$;

CREATE FUNCTION dbo.spQryAllInfoRight()
  RETURNS TABLE (id integer, sort_code varchar(20), note varchar(32), principal_id varchar(12),
                 can_see smallint, can_browse smallint, can_read smallint, can_modify smallint, can_delete smallint,
                 can_commit smallint, can_reply smallint, accessory smallint, can_checkup smallint,
                 can_assign_right smallint, can_create_child_sort smallint, reserved1 smallint, reserved2 smallint,
                 can_mod_note_status smallint, can_qry_draft smallint, can_qry_child_list smallint,
                 principal_type smallint)
  LANGUAGE sql STABLE AS $$
    SELECT ord, sort_code, note, principal_id,
           dbo.RightFlag(rights, 32), dbo.RightFlag(rights, 8), dbo.RightFlag(rights, 16), dbo.RightFlag(rights, 4),
           dbo.RightFlag(rights, 2), dbo.RightFlag(rights, 1), dbo.RightFlag(rights, 65536),
           dbo.RightFlag(rights, 1024), dbo.RightFlag(rights, 64), dbo.RightFlag(rights, 128),
           dbo.RightFlag(rights, 256), dbo.RightFlag(rights, 2048), dbo.RightFlag(rights, 4096),
           dbo.RightFlag(rights, 8192), dbo.RightFlag(rights, 16384), dbo.RightFlag(rights, 32768),
           principal_type
    FROM dbo.InfoRight ORDER BY ord $$;

CREATE FUNCTION dbo.spQryAllOpRight()
  RETURNS TABLE (id integer, op_type varchar(1), principal_id varchar(12), target_code varchar(12),
                 can_browse smallint, can_read smallint, can_commit smallint, can_modify smallint,
                 can_delete smallint, can_stat smallint, reserved1 smallint, reserved2 smallint,
                 can_assign_right smallint, principal_type smallint, can_manage smallint)
  LANGUAGE sql STABLE AS $$
    SELECT ord, op_type, principal_id, target_code,
           dbo.RightFlag(rights, 8), dbo.RightFlag(rights, 16), dbo.RightFlag(rights, 1), dbo.RightFlag(rights, 4),
           dbo.RightFlag(rights, 2), dbo.RightFlag(rights, 512), dbo.RightFlag(rights, 2048),
           dbo.RightFlag(rights, 4096), dbo.RightFlag(rights, 128), principal_type, dbo.RightFlag(rights, 131072)
    FROM dbo.OpRight ORDER BY ord $$;

CREATE FUNCTION dbo.spQryAllFuncAssign() RETURNS TABLE (group_id varchar(12), function_id varchar(16))
  LANGUAGE sql STABLE AS $$ SELECT group_id, function_id FROM dbo.FuncAssign ORDER BY group_id, ord $$;

CREATE FUNCTION dbo.spQryVerFuncs(p_version_code varchar(10))
  RETURNS TABLE (version_code varchar(10), c2 varchar(32), function_id varchar(16), marker varchar(1))
  LANGUAGE sql STABLE AS $$
    SELECT version_code, NULL::varchar, function_id, marker FROM dbo.VerFunc
    WHERE p_version_code IS NULL OR version_code = p_version_code ORDER BY ord $$;
