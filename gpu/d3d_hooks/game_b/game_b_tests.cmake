# This folder's tests check game B's D3D entry table, so they link game B's build.
set(GV_TEST_LIBS gv_host gv_game_dravik12)
